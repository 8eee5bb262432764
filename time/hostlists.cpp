#include "hostlists.h"

#include <array>

namespace hostlists {
namespace {

// NIST's Internet Time Service answers the Time Protocol on TCP port 37 at
// every one of its sites; round-robin names have no single address.
constexpr std::array<std::string_view, 38> kPrimary = {
    "time.nist.gov",
    "time-a-g.nist.gov (129.6.15.28)",
    "time-b-g.nist.gov (129.6.15.29)",
    "time-c-g.nist.gov (129.6.15.30)",
    "time-d-g.nist.gov (129.6.15.27)",
    "time-e-g.nist.gov (129.6.15.26)",
    "time-a-wwv.nist.gov (132.163.97.1)",
    "time-b-wwv.nist.gov (132.163.97.2)",
    "time-c-wwv.nist.gov (132.163.97.3)",
    "time-d-wwv.nist.gov (132.163.97.4)",
    "time-e-wwv.nist.gov (132.163.97.6)",
    "time-a-b.nist.gov (132.163.96.1)",
    "time-b-b.nist.gov (132.163.96.2)",
    "time-c-b.nist.gov (132.163.96.3)",
    "time-d-b.nist.gov (132.163.96.4)",
    "time-e-b.nist.gov (132.163.96.6)",
    "utcnist.colorado.edu (128.138.140.44)",
    "utcnist2.colorado.edu (128.138.141.172)",
    "time-a.nist.gov (129.6.15.28)",
    "time-b.nist.gov (129.6.15.29)",
    "time-c.nist.gov (129.6.15.30)",
    "time-a.timefreq.bldrdoc.gov (132.163.4.101)",
    "time-b.timefreq.bldrdoc.gov (132.163.4.102)",
    "time-c.timefreq.bldrdoc.gov (132.163.4.103)",
    "wwv.nist.gov (24.56.178.140)",
    "time-nw.nist.gov (131.107.13.100)",
    "nist1-ny.ustiming.org (64.90.182.55)",
    "nist1-nj.ustiming.org (96.47.67.105)",
    "nist1-pa.ustiming.org (206.246.122.250)",
    "nist1-atl.ustiming.org (64.250.177.145)",
    "nist1-chi.ustiming.org (216.171.120.36)",
    "nist1-lv.ustiming.org (64.250.229.100)",
    "nist1-la.ustiming.org (64.147.116.229)",
    "nist1.symmetricom.com (69.25.96.13)",
    "nist1-macon.macon.ga.us (98.175.203.200)",
    "nist.netservicesgroup.com (64.113.32.5)",
    "nisttime.carsoncity.k12.mi.us (66.219.116.140)",
    "ntp-nist.ldsbc.edu (198.60.73.8)",
};

// Public stratum-2 servers of universities, research networks and
// providers; where the address was not certain the entry is the bare name.
constexpr std::array<std::string_view, 53> kSecondary = {
    "clock.isc.org (204.152.184.72)",
    "tick.ucla.edu (164.67.62.194)",
    "ntp.ucsd.edu (132.239.1.6)",
    "ntp-1.vt.edu (198.82.1.202)",
    "ntp-2.vt.edu (198.82.1.203)",
    "ntp0.cornell.edu (132.236.56.250)",
    "ntp1.cs.wisc.edu",
    "ntp.colby.edu",
    "ntp-s1.cise.ufl.edu (128.227.205.3)",
    "louie.udel.edu (128.4.40.12)",
    "sundial.columbia.edu (128.59.59.177)",
    "timex.cs.columbia.edu",
    "ntp.okstate.edu",
    "ntp.nasa.gov",
    "ntp1.tummy.com",
    "ntp2.tummy.com",
    "tick.utoronto.ca",
    "tock.utoronto.ca",
    "ntp.cs.mu.oz.au",
    "ntp.cis.strath.ac.uk",
    "ntp2a.mcc.ac.uk",
    "ntp2b.mcc.ac.uk",
    "ntp2c.mcc.ac.uk",
    "ntp2d.mcc.ac.uk",
    "ntp.demon.co.uk",
    "time.fu-berlin.de (130.133.1.10)",
    "ntp1.fau.de",
    "ntp2.fau.de",
    "ntp1.lrz.de",
    "ntp2.lrz.de",
    "ntp.univ-lyon1.fr",
    "ntp1.curie.fr",
    "ntp.ripe.net",
    "ntp1.belbone.be",
    "ntp2.belbone.be",
    "ntp.certum.pl",
    "ntp.nic.cz",
    "ntp0.ox.ac.uk",
    "ntp1.ox.ac.uk",
    "ntp2.ox.ac.uk",
    "ntp0.csx.cam.ac.uk",
    "ntp1.csx.cam.ac.uk",
    "ntp.xs4all.nl",
    "ntp.nluug.nl",
    "ntp.hetzner.de",
    "ntp1.hetzner.de",
    "ntp2.hetzner.de",
    "ntp.tuxfamily.net",
    "ntp.inet.tele.dk",
    "ntp.funet.fi",
    "ntp.univ-rennes1.fr",
    "ntp.tu-dresden.de",
    "ntp.rz.uni-kiel.de",
};

}  // namespace

std::span<const std::string_view> primary() { return kPrimary; }
std::span<const std::string_view> secondary() { return kSecondary; }

int listFor(std::string_view host) {
    if (host.empty()) return 0;
    for (std::string_view entry : kSecondary)
        if (entry.find(host) != std::string_view::npos) return 1;
    return 0;
}

}  // namespace hostlists
