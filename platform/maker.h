// The maker of the programs, as their About windows show it: the one place
// to change when the project has addresses of its own.
#pragma once

namespace maker {
inline constexpr char kName[] = "Kelmar";
inline constexpr char kWeb[] = "www.example.org";      // opened as http://...
inline constexpr char kEmail[] = "kelmar@example.org"; // opened as mailto:...
}
