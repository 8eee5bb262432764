// What both dialling routes (the modem, the phone application) refuse
// before anything leaves the dialer, with the same reason on each:
// - a control character: a CR would end the modem's dial command and start
//   another, and no phone dials one;
// - a number without a digit (an empty field, "ext."): there is nothing to
//   dial, and the modem would only go off-hook.
// Each route adds its own rules (the modem's 8-bit line, a tel: address's
// characters).
#pragma once

#include "status.h"

#include <string_view>

// EINVAL, saying why, when `number` cannot be dialled on any route.
Status CheckDialable(std::string_view number);
