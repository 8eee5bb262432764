// The benchmarks' vCard file: 100,000 cards from a mix of writers, mostly
// 3.0 (mail services), some 2.1 with quoted-printable (older phones), some
// 4.0 with an inline photo; about 42 MB.
#pragma once

#include <random>
#include <string>

namespace benchcards {

inline constexpr int kCards = 100000;

inline std::string word(std::mt19937& rng, int shortest, int longest) {
    static const char* const kLetters[] = {"a", "e", "i", "o", "u", "n", "r", "s", "t", "l",
                                           "m", "d", "k", "b", "g", "h", "ü", "é", "c", "p"};
    std::uniform_int_distribution<int> length(shortest, longest), letter(0, 19);
    std::string w;
    for (int n = length(rng); n > 0; --n) w += kLetters[letter(rng)];
    if (w[0] >= 'a' && w[0] <= 'z') w[0] = static_cast<char>(w[0] - 'a' + 'A');
    return w;
}

inline std::string digits(std::mt19937& rng, int n) {
    std::string d;
    for (int i = 0; i < n; ++i) d += static_cast<char>('0' + rng() % 10);
    return d;
}

inline const std::string& cards() {
    static const std::string text = [] {
        std::mt19937 rng(14);
        std::string out;
        out.reserve(static_cast<std::size_t>(kCards) * 280);
        for (int i = 0; i < kCards; ++i) {
            const std::string last = word(rng, 3, 10), first = word(rng, 3, 8);
            switch (i % 10) {
            case 0:
                out += "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:" + last + ";" + first +
                       "\r\nTEL;HOME;VOICE:" + digits(rng, 10) + "\r\nTEL;CELL:" + digits(rng, 11) +
                       "\r\nNOTE;ENCODING=QUOTED-PRINTABLE:first line=0D=0Asecond line with K=C3=B6ln=\r\n and more\r\n"
                       "END:VCARD\r\n";
                break;
            case 1:
                out += "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:" + first + " " + last + "\r\nN:" + last + ";" + first +
                       ";;;\r\nTEL;VALUE=uri;TYPE=\"voice,home\":tel:+" + digits(rng, 11) + "\r\nEMAIL:" + first +
                       "@example.org\r\nPHOTO:data:image/jpeg;base64," + std::string(600, 'Q') + "\r\nEND:VCARD\r\n";
                break;
            default:
                out += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + first + " " + last + "\r\nN:" + last + ";" + first +
                       ";;;\r\nitem1.ADR;type=HOME;type=pref:;;" + digits(rng, 2) + " " + word(rng, 4, 9) + " St\\n" +
                       "Flat " + digits(rng, 1) + ";" + word(rng, 4, 8) + ";;" + digits(rng, 5) + ";" +
                       word(rng, 4, 8) + "\r\nTEL;type=CELL;type=VOICE:" + digits(rng, 11) +
                       "\r\nTEL;type=WORK;type=VOICE:" + digits(rng, 10) + "\r\nEMAIL;type=INTERNET:" + first +
                       "." + last + "@example.com\r\nBDAY:1980-01-" + digits(rng, 1) + "1\r\nNOTE:met at the " +
                       word(rng, 4, 12) + "\\, a long note that folds past the seventy-five octets of a line\r\n"
                       " and goes on\r\nEND:VCARD\r\n";
            }
        }
        return out;
    }();
    return text;
}

}  // namespace benchcards
