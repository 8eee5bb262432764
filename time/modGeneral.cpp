#include "modGeneral.h"

namespace modGeneral {

std::string intervalCaption(int interval) {
    return std::to_string(interval) + (interval == 1 ? " minute" : " minutes");
}

}  // namespace modGeneral
