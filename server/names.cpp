// Scoreboard: names, checked character by character. The C library's wide-character classes
// know Unicode's letters, digits and spaces; what they file under punctuation includes the
// format characters (invisible, or turning the text's direction), which are taken out here.
#include "names.h"

#include <clocale>
#include <cwctype>
#include <vector>

namespace scores {
namespace {

constexpr size_t kLongest = 16;

// Unicode's format characters (general category Cf).
struct Range
{
    char32_t from, to;
};
constexpr Range kFormat[] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
    {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
    {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
    {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
    {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};
// Private use: no letter of anyone's alphabet.
constexpr Range kPrivate[] = {{0xE000, 0xF8FF}, {0xF0000, 0x10FFFF}};

bool In(const Range* ranges, size_t n, char32_t c)
{
    for (size_t i = 0; i < n; ++i)
        if (c >= ranges[i].from && c <= ranges[i].to) return true;
    return false;
}

// The code points of `s`, or false where it is not well-formed UTF-8 (overlong forms and
// surrogates included).
bool Decode(const std::string& s, std::vector<char32_t>* out)
{
    for (size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        const int n = b < 0x80         ? 1
                      : (b >> 5) == 6  ? 2
                      : (b >> 4) == 14 ? 3
                      : (b >> 3) == 30 ? 4
                                       : 0;
        if (n == 0 || i + n > s.size()) return false;
        char32_t c = n == 1 ? b : b & (0x7F >> n);
        for (int k = 1; k < n; ++k) {
            const unsigned char t = static_cast<unsigned char>(s[i + k]);
            if ((t >> 6) != 2) return false;
            c = c << 6 | (t & 0x3F);
        }
        static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < kLeast[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        out->push_back(c);
        i += n;
    }
    return true;
}

bool Space(char32_t c)
{
    return c == ' ' || (c != 0x2028 && c != 0x2029 && std::iswspace(static_cast<wint_t>(c)));
}

}  // namespace

bool UseNameClasses()
{
    return std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
}

bool TakeName(const std::string& raw, std::string* name, std::string* why)
{
    std::vector<char32_t> cps;
    if (!Decode(raw, &cps)) {
        *why = "the name is not UTF-8";
        return false;
    }
    size_t first = 0, last = cps.size();
    while (first < last && Space(cps[first])) ++first;
    while (last > first && Space(cps[last - 1])) --last;
    if (last - first < 1 || last - first > kLongest) {
        *why = "a name has 1 to 16 characters";
        return false;
    }
    for (size_t i = first; i < last; ++i) {
        const char32_t c = cps[i];
        const wint_t w = static_cast<wint_t>(c);
        const bool shown = Space(c) || std::iswalnum(w) || std::iswpunct(w);
        if (std::iswcntrl(w) || In(kFormat, std::size(kFormat), c) ||
            In(kPrivate, std::size(kPrivate), c) || !shown) {
            *why = "a name has letters, digits, punctuation and spaces only";
            return false;
        }
    }
    // The bytes of the characters kept: the input was well-formed, so they are its own.
    size_t from = 0, to = 0, at = 0;
    for (size_t i = 0; i <= cps.size(); ++i) {
        if (i == first) from = at;
        if (i == last) to = at;
        if (i < cps.size()) {
            const char32_t c = cps[i];
            at += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        }
    }
    *name = raw.substr(from, to - from);
    return true;
}

}  // namespace scores
