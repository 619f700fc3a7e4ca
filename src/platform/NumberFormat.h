// Number formatting and parsing in the C locale, whatever locale Qt has set for the
// process: printf-style formats and strtod-style parsing.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace platform {

// printf in the C locale.
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same, as a QString (the text is ASCII or Latin-1).
QString QFormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same, appended to text: nothing is allocated when text has the room.
void QAppendFormatC(QString& text, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Texts handed to the UI thread one after another (a point's status text) without
// allocating: two kept buffers taken in turn. The window keeps a shared copy of the
// text it was given last, so the buffer written next is the other one, whose characters
// nobody holds any more and which is refilled in place.
class CAlternatingText {
public:
    explicit CAlternatingText(qsizetype capacity = 160);
    // The next buffer, empty, with its room kept.
    QString& Next();

private:
    QString m_texts[2];
    qsizetype m_capacity;
    int m_next = 0;
};

// "%.*g" of value: FormatG(0.1f, 9) is "0.100000001".
std::string FormatG(double value, int precision = 6);
QString QFormatG(double value, int precision = 6);

// strtod in the C locale: the number at the start of text (after white space), and in
// *consumed the characters used (0 when no number starts the text, the result then 0).
double ParseDoubleC(std::string_view text, size_t* consumed = nullptr);
double ParseDoubleC(const QString& text, size_t* consumed = nullptr);
// strtol (base 10) in the C locale, with the same conventions.
long long ParseIntegerC(std::string_view text, size_t* consumed = nullptr);

// The length of the plain decimal number at the start of text: an optional sign, digits
// with an optional point and fraction (at least one digit), and an exponent when digits
// follow its "e" and sign; 0 when text does not start with one. "inf", "nan" and
// hexadecimal forms are not plain decimal numbers.
size_t DecimalNumberLength(std::string_view text);

// The whole text must be one number, as strtod reads it, with nothing before or after.
bool ParseDoubleStrict(std::string_view text, double& value);
bool ParseIntegerStrict(std::string_view text, long long& value);

} // namespace platform
