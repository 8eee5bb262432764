// The capture rule: one key-down in a capture box gives the name of the
// combination being pressed.
//
// In: a virtual-key code and the Shift/Ctrl/Alt flags (ModifierBits). Out:
// the display form of a name of the capture vocabulary, or empty, and its
// lower-tail form. The keys of the vocabulary fall into five groups, and the
// prefix is taken from the first condition that holds, top to bottom:
//
//   condition      function          standard          delete            keypad digit  decimal
//   Shift+Ctrl+Alt SHIFT+CTRL+ALT+   SHIFT+CTRL+ALT+   SHIFT+CTRL+ALT+   CTRL+ALT+     -
//   Shift+Alt      SHIFT+ALT+        SHIFT+ALT+        SHIFT+ALT+        ALT+          ALT+
//   Shift+Ctrl     SHIFT+CTRL+       SHIFT+CTRL+       SHIFT+CTRL+       CTRL+         CTRL+
//   Ctrl+Alt       CTRL+ALT+         CTRL+ALT+         CTRL+             CTRL+ALT+     CTRL+
//   Shift          SHIFT+            SHIFT+            SHIFT+            -             -
//   Ctrl           CTRL+             CTRL+             CTRL+             CTRL+         CTRL+
//   Alt            ALT+              ALT+              ALT+              ALT+          ALT+
//   none           (no prefix)       ALT+              ALT+              ALT+          ALT+
//
// "-" gives the empty name, as does every key outside the vocabulary
// (the modifier keys themselves included). The rule keeps no state.
#pragma once

#include <string>

enum class CaptureGroup { None, Function, Standard, Delete, KeypadDigit, Decimal };

// The group of a virtual-key code; None for a key the rule does not know.
CaptureGroup captureGroup(int vk);

struct Captured {
    std::string display;    // "CTRL+ALT+K", or empty
    std::string lowerTail;  // "Ctrl+alt+k", or empty

    bool operator==(const Captured&) const = default;
};

Captured captureKey(int vk, unsigned modifiers);
