// printf and strtod under a per-thread C locale, so that Qt's setlocale never changes
// the program's number forms.
#include "platform/NumberFormat.h"

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace platform {

namespace {

locale_t CLocale()
{
    // A static local is made once, even with many threads, and the same C locale object serves
    // every thread for the life of the process.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Switches the calling thread to the C locale for its lifetime.
class CLocaleScope {
public:
    // uselocale changes only the calling thread, and the destructor restores what was there
    // before, so nested scopes and other threads are unaffected.
    CLocaleScope() : m_previous(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(m_previous); }

private:
    locale_t m_previous;
};

std::string VFormat(const char* format, va_list args)
{
    CLocaleScope scope;
    va_list copy;
    // The first vsnprintf uses up its argument list, so it formats from a copy, which keeps args
    // intact for the second pass.
    va_copy(copy, args);
    char small[256];
    // vsnprintf returns the full length without the NUL even when it truncates: 300 characters of
    // output give n = 300, which does not fit in 256, so a buffer of 301 is formatted again.
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    // A negative result (a formatting error) gives an empty string.
    if (n < 0)
        return std::string();
    if (static_cast<size_t>(n) < sizeof small)
        return std::string(small, static_cast<size_t>(n));
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, args);
    return std::string(big.data(), static_cast<size_t>(n));
}

} // namespace

std::string FormatC(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string s = VFormat(format, args);
    va_end(args);
    return s;
}

QString QFormatC(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string s = VFormat(format, args);
    va_end(args);
    // fromLatin1 maps each byte to one character.
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

void QAppendFormatC(QString& text, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char small[256];
    int n = -1;
    {
        // The scope ends before VFormat is called below, and VFormat opens its own.
        CLocaleScope scope;
        va_list copy;
        va_copy(copy, args);
        // A first try goes into a 256-byte stack buffer, so short texts need no temporary heap
        // string.
        n = std::vsnprintf(small, sizeof small, format, copy);
        va_end(copy);
    }
    if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
        text.append(QLatin1StringView(small, n));
    } else if (n >= 0) {
        // The text is too long for the stack buffer: VFormat formats it again from args, which the
        // first try left untouched because it used a copy.
        const std::string s = VFormat(format, args);
        text.append(QLatin1StringView(s.data(), static_cast<qsizetype>(s.size())));
    }
    va_end(args);
}

CAlternatingText::CAlternatingText(qsizetype capacity) : m_capacity(capacity)
{
    for (QString& text : m_texts)
        text.reserve(capacity);
}

QString& CAlternatingText::Next()
{
    QString& text = m_texts[m_next];
    // The index flips between 0 and 1, so successive calls alternate between the two buffers.
    m_next ^= 1;
    // isDetached is true when no other QString shares this data, so it can be emptied in place.
    if (text.isDetached()) {
        text.resize(0);
    } else {
        // Still shared: left to its holder, and a buffer of our own made again.
        text = QString();
        text.reserve(m_capacity);
    }
    return text;
}

std::string FormatG(double value, int precision) { return FormatC("%.*g", precision, value); }

QString QFormatG(double value, int precision) { return QFormatC("%.*g", precision, value); }

double ParseDoubleC(std::string_view text, size_t* consumed)
{
    // A string_view need not end in a NUL, but strtod_l needs one, so the text is copied first.
    std::string buffer(text);
    char* end = nullptr;
    // The C locale makes '.' the decimal point whatever the thread's locale; any leading white
    // space is skipped and counted in used.
    const double v = strtod_l(buffer.c_str(), &end, CLocale());
    const size_t used = static_cast<size_t>(end - buffer.c_str());
    if (consumed)
        *consumed = used;
    return used == 0 ? 0.0 : v;
}

double ParseDoubleC(const QString& text, size_t* consumed)
{
    // toLatin1 turns characters outside Latin-1 into '?'; the temporary std::string lives until
    // the end of the statement, so the view stays valid for the call.
    return ParseDoubleC(std::string_view(text.toLatin1().toStdString()), consumed);
}

long long ParseIntegerC(std::string_view text, size_t* consumed)
{
    std::string buffer(text);
    char* end = nullptr;
    // On overflow strtoll clamps the result and sets errno to ERANGE, which ParseIntegerStrict
    // checks.
    const long long v = strtoll_l(buffer.c_str(), &end, 10, CLocale());
    const size_t used = static_cast<size_t>(end - buffer.c_str());
    if (consumed)
        *consumed = used;
    return used == 0 ? 0 : v;
}

size_t DecimalNumberLength(std::string_view text)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const size_t n = text.size();
    size_t i = 0;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < n && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    // "-12.5e3x" returns 7: the sign, three digits with the point, then "e3"; ".5" returns 2 and
    // "." returns 0.
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-'))
            ++j;
        // The exponent is taken only when a digit follows "e" and its sign, so "2e+" returns 1.
        if (j < n && isDigit(text[j])) {
            while (j < n && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

bool ParseDoubleStrict(std::string_view text, double& value)
{
    // strtod would skip leading white space, so it is refused here, as is empty text.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())))
        return false;
    size_t used = 0;
    const double v = ParseDoubleC(text, &used);
    // Anything left after the number, such as "1.5x", fails.
    if (used != text.size())
        return false;
    value = v;
    return true;
}

bool ParseIntegerStrict(std::string_view text, long long& value)
{
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())))
        return false;
    size_t used = 0;
    // errno is cleared first, so an ERANGE seen afterwards comes from this parse.
    errno = 0;
    const long long v = ParseIntegerC(text, &used);
    if (used != text.size() || errno == ERANGE)
        return false;
    value = v;
    return true;
}

} // namespace platform
