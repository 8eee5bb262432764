// The maker of the program, Kelmar, as the About window shows it: the one
// place to change when the project has addresses of its own.
#pragma once

namespace maker {
inline constexpr char kWeb[] = "www.example.org";      // opened as http://...
inline constexpr char kEmail[] = "kelmar@example.org"; // opened as mailto:...
}
