#include "modRegistry.h"
#include "scratch.h"

#include <gtest/gtest.h>


using namespace modRegistry;

namespace {

// Each test gets its own $XDG_CONFIG_HOME.
struct SettingsStore : ::testing::Test {
    ScratchFolder config;
    ProfileFile store{""};

    void SetUp() override {
        qputenv("XDG_CONFIG_HOME", config.qpath().toUtf8());
        store = settingsStore();
    }

    std::string fileText() const { return slurp(store.path()); }
    void put(const char* name, const char* value) { ASSERT_TRUE(WriteSetting(store, kSettingsKey, name, value)); }
};

}  // namespace

TEST_F(SettingsStore, LivesInTheKelmarFolderUnderTheKeyPath) {
    EXPECT_EQ(store.path(), config.path().string() + "/Kelmar/Orvane.ini");
    put(kHost, "time.example.org");
    EXPECT_EQ(fileText(), "[Software\\Kelmar\\Orvane]\nHost=time.example.org\n");
}

TEST_F(SettingsStore, FirstRunWritesEveryDefault) {
    modGeneral::State state;
    state.interval = 99;
    state.minimize = 1;
    LoadSettings(store, state);
    EXPECT_EQ(state.currentHost, kDefaultHost);
    EXPECT_EQ(state.interval, 3);
    EXPECT_EQ(state.minimize, 0);
    EXPECT_EQ(state.serverMode, 0);
    EXPECT_EQ(ReadSetting(store, kSettingsKey, kVersion), "1.0");
    EXPECT_EQ(ReadSetting(store, kSettingsKey, kHost), kDefaultHost);
    EXPECT_EQ(ReadSetting(store, kSettingsKey, kInterval), "3");
    EXPECT_EQ(ReadSetting(store, kSettingsKey, kMinimize), "0");
    EXPECT_EQ(ReadSetting(store, kSettingsKey, kServerMode), "0");
    // The two port values are never written by default.
    EXPECT_EQ(ReadSetting(store, kSettingsKey, kPort), std::nullopt);
    EXPECT_EQ(ReadSetting(store, kSettingsKey, kServerPort), std::nullopt);
    EXPECT_EQ(ReadSetting(store, kSettingsKey, kProtocol), std::nullopt);
}

TEST_F(SettingsStore, AMissingVersionResetsEveryValueToItsDefault) {
    // CR line ends are read as lines, so only a file really without Version is a first run.
    spit(store.path(), "[Software\\Kelmar\\Orvane]\rHost=time.example.org\rInterval=7\rMinimize=1\rServerMode=1\r"
                       "Port=3738\rServerPort=3737\rProtocol=NTS\rNtsPort=4461\rNtsCaFile=/etc/ca.pem\r");
    modGeneral::State state;
    LoadSettings(store, state);
    EXPECT_EQ(state.currentHost, kDefaultHost);
    EXPECT_EQ(state.interval, 3);
    EXPECT_EQ(state.minimize, 0);
    EXPECT_EQ(state.serverMode, 0);
    EXPECT_EQ(state.protocol, modGeneral::Protocol::Time);
    EXPECT_EQ(state.port, 0);
    EXPECT_EQ(state.serverPort, modGeneral::kTimePort);
    EXPECT_EQ(state.ntsPort, modGeneral::kNtsKePort);
    EXPECT_EQ(state.ntsCaFile, "");
    EXPECT_EQ(ReadSetting(store, kSettingsKey, kVersion), "1.0");
    EXPECT_EQ(ReadSetting(store, kSettingsKey, kHost), kDefaultHost);
    EXPECT_EQ(ReadSetting(store, kSettingsKey, kInterval), "3");
    for (const char* name : {kPort, kServerPort, kProtocol, kNtsPort, kNtsCaFile})
        EXPECT_EQ(ReadSetting(store, kSettingsKey, name), std::nullopt) << name;
    const std::string text = fileText();
    EXPECT_EQ(text.find("Host="), text.rfind("Host=")) << text;
}

TEST_F(SettingsStore, CrLineEndsWithAVersionKeepTheUsersValues) {
    spit(store.path(), "[Software\\Kelmar\\Orvane]\rVersion=1.0\rHost=time.example.org\rInterval=7\r");
    modGeneral::State state;
    LoadSettings(store, state);
    EXPECT_EQ(state.currentHost, "time.example.org");
    EXPECT_EQ(state.interval, 7);
}

TEST_F(SettingsStore, OtherVersionIsReplacedAndTheValuesKept) {
    put(kVersion, "0.9");
    put(kHost, "ntp.example.net");
    put(kInterval, "15");
    put(kMinimize, "1");
    put(kServerMode, "1");
    put(kServerPort, "3737");
    put(kPort, "3738");
    modGeneral::State state;
    LoadSettings(store, state);
    EXPECT_EQ(ReadSetting(store, kSettingsKey, kVersion), "1.0");
    EXPECT_EQ(state.currentHost, "ntp.example.net");
    EXPECT_EQ(state.interval, 15);
    EXPECT_EQ(state.minimize, 1);
    EXPECT_EQ(state.serverMode, 1);
    EXPECT_EQ(state.serverPort, 3737);
    EXPECT_EQ(state.port, 3738);
}

TEST_F(SettingsStore, DamagedValuesFallBackToTheirDefaults) {
    put(kVersion, "1.0");
    put(kHost, "");
    put(kInterval, "0");
    put(kMinimize, "yes");
    put(kServerPort, "70000");
    modGeneral::State state;
    LoadSettings(store, state);
    EXPECT_EQ(state.currentHost, kDefaultHost);
    EXPECT_EQ(state.interval, 3);
    EXPECT_EQ(state.minimize, 0);
    EXPECT_EQ(state.serverMode, 0);  // missing
    EXPECT_EQ(state.serverPort, 37);
    // Reading repairs nothing behind the user's back.
    EXPECT_EQ(ReadSetting(store, kSettingsKey, kInterval), "0");

    for (const char* bad : {"1441", "abc", "", "2.5x"}) {
        put(kInterval, bad);
        LoadSettings(store, state);
        EXPECT_EQ(state.interval, 3) << bad;
    }
    put(kInterval, "1440");
    LoadSettings(store, state);
    EXPECT_EQ(state.interval, 1440);
}

TEST_F(SettingsStore, RoutinesTellMissingFromEmptyAndDelete) {
    EXPECT_TRUE(CreateSettingsKey(store, kSettingsKey));
    EXPECT_EQ(ReadSetting(store, kSettingsKey, kHost), std::nullopt);
    put(kHost, "");
    EXPECT_EQ(ReadSetting(store, kSettingsKey, kHost), "");
    put(kHost, "a b");
    EXPECT_EQ(ReadSetting(store, kSettingsKey, kHost), "a b");
    EXPECT_TRUE(DeleteSetting(store, kSettingsKey, kHost));
    EXPECT_EQ(ReadSetting(store, kSettingsKey, kHost), std::nullopt);
    // A line break can never smuggle a value into the file.
    put(kHost, "evil\nInterval=1");
    EXPECT_EQ(ReadSetting(store, kSettingsKey, kInterval), std::nullopt);
}

TEST_F(SettingsStore, SaveWritesWhatApplyWrites) {
    modGeneral::State state;
    state.currentHost = "time.example.org";
    state.interval = 60;
    state.minimize = 1;
    state.serverMode = 0;
    state.protocol = modGeneral::Protocol::Ntp;
    EXPECT_TRUE(SaveSettings(store, state));
    EXPECT_EQ(ReadSetting(store, kSettingsKey, kProtocol), "ntp");
    modGeneral::State loaded;
    put(kVersion, "1.0");
    LoadSettings(store, loaded);
    EXPECT_EQ(loaded.currentHost, "time.example.org");
    EXPECT_EQ(loaded.interval, 60);
    EXPECT_EQ(loaded.minimize, 1);
    EXPECT_EQ(loaded.serverMode, 0);
    EXPECT_EQ(loaded.protocol, modGeneral::Protocol::Ntp);
}

TEST_F(SettingsStore, ProtocolChoosesThePortUnlessPortIsStored) {
    put(kVersion, "1.0");
    struct Case { const char* stored; modGeneral::Protocol protocol; std::uint16_t port; };
    const Case cases[] = {
        {nullptr, modGeneral::Protocol::Time, 37},  // a store from before the choice
        {"time", modGeneral::Protocol::Time, 37},
        {" NTP ", modGeneral::Protocol::Ntp, 123},
        {"nts", modGeneral::Protocol::Nts, 123},
        {"sntp", modGeneral::Protocol::Time, 37},  // unknown: the default
    };
    for (const Case& c : cases) {
        if (c.stored) put(kProtocol, c.stored);
        modGeneral::State state;
        LoadSettings(store, state);
        EXPECT_EQ(state.protocol, c.protocol) << (c.stored ? c.stored : "missing");
        EXPECT_EQ(modGeneral::remotePort(state), c.port);
    }
    put(kPort, "10123");
    modGeneral::State state;
    LoadSettings(store, state);
    EXPECT_EQ(modGeneral::remotePort(state), 10123);
    EXPECT_EQ(state.ntsPort, 4460);
    EXPECT_EQ(state.ntsCaFile, "");
    put(kNtsPort, "14460");
    put(kNtsCaFile, "/etc/kelmar/test-ca.pem");
    LoadSettings(store, state);
    EXPECT_EQ(state.ntsPort, 14460);
    EXPECT_EQ(state.ntsCaFile, "/etc/kelmar/test-ca.pem");
}

TEST_F(SettingsStore, SaveSaysWhenTheStoreCannotBeWritten) {
    modGeneral::State state;
    state.currentHost = "time.example.org";
    const ProfileFile unwritable("/proc/orvane-cannot-be-here/Orvane.ini");
    EXPECT_FALSE(SaveSettings(unwritable, state));
}

TEST(StoredNumbers, ReadAsSixteenBitIntegers) {
    struct Case { const char* text; std::optional<std::int16_t> value; };
    const Case cases[] = {
        {"3", 3}, {" 7 ", 7}, {"+12", 12}, {"-5", -5}, {"2.5", 2}, {"3.5", 4},
        {"32767", 32767}, {"-32768", -32768}, {"32768", std::nullopt},
        {"", std::nullopt}, {"abc", std::nullopt}, {"1e2", 100}, {"nan", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(toInt16(c.text), c.value) << c.text;
}

TEST_F(SettingsStore, AutoStartMatchesOnlyTheSameRealPath) {
    const std::string program = "/opt/My Tools/100%/bin/time";
    EXPECT_FALSE(autoStartMatches(program));
    ASSERT_TRUE(setAutoStart(true, program));
    EXPECT_TRUE(autoStartMatches(program));
    EXPECT_FALSE(autoStartMatches("/opt/my tools/100%/bin/time"));  // paths keep their case
    EXPECT_FALSE(autoStartMatches("/usr/bin/time"));
    ASSERT_TRUE(setAutoStart(false, program));
    EXPECT_FALSE(autoStartMatches(program));
    EXPECT_TRUE(setAutoStart(false, program));  // already off
}

TEST(IntervalCaption, SingularOnlyForOne) {
    EXPECT_EQ(modGeneral::intervalCaption(1), "1 minute");
    EXPECT_EQ(modGeneral::intervalCaption(3), "3 minutes");
    EXPECT_EQ(modGeneral::intervalCaption(1440), "1440 minutes");
}
