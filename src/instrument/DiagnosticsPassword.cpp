// The diagnostics password's hash: its text form, the default, and the check of a typed
// password against a stored hash.
#include "instrument/DiagnosticsPassword.h"

#include "settings/SettingsTree.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QStringList>

namespace {

constexpr const char* ALGORITHM = "pbkdf2-sha256";
constexpr int KEY_BYTES = 32; // one SHA-256 block
constexpr int MINIMUM_SALT_BYTES = 8;

// The hash of the program's built-in password under the fixed salt "Kivra-diagnostic",
// so that a settings file without a hash of its own opens with the password as before.
constexpr const char* DEFAULT_HASH = "pbkdf2-sha256$2000$4b697672612d646961676e6f73746963$"
                                     "a8f5ca282be3876b92dad5c6b7d4270ecabb6ca7f20bdc21fcdb3fb53928a8c3";

QByteArray DeriveKey(const QString& password, const QByteArray& salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              KEY_BYTES);
}

// Lower- or upper-case hex digits, an even number of them, at least one byte.
bool IsHex(const QString& text)
{
    if (text.isEmpty() || text.size() % 2 != 0)
        return false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    return true;
}

// Whole decimal digits only, no sign.
int ParseIterations(const QString& text)
{
    if (text.isEmpty() || text.size() > 9)
        return 0;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    const int iterations = text.toInt();
    return iterations <= PASSWORD_HASH_MAXIMUM_ITERATIONS ? iterations : 0;
}

} // namespace

QString DefaultDiagnosticsPasswordHash()
{
    return QString::fromLatin1(DEFAULT_HASH);
}

QString ReadDiagnosticsPasswordHash()
{
    CSettingsTree& tree = GetSettingsTree();
    tree.LoadSettings();
    return tree.GetSetting(SECTION_MISC, QString::fromLatin1(DIAGNOSTICS_PASSWORD_KEY),
                           DefaultDiagnosticsPasswordHash());
}

QString MakePasswordHash(const QString& password, const QByteArray& salt, int iterations)
{
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(ALGORITHM))
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(DeriveKey(password, salt, iterations).toHex()));
}

CPasswordHash::CPasswordHash(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String(ALGORITHM) || !IsHex(parts[2]) || !IsHex(parts[3]))
        return;
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray key = QByteArray::fromHex(parts[3].toLatin1());
    const int iterations = ParseIterations(parts[1]);
    if (iterations <= 0 || salt.size() < MINIMUM_SALT_BYTES || key.size() != KEY_BYTES)
        return;
    m_iterations = iterations;
    m_salt = salt;
    m_key = key;
}

bool CPasswordHash::Matches(const QString& typed) const
{
    if (!IsValid())
        return false;
    const QByteArray key = DeriveKey(typed, m_salt, m_iterations);
    if (key.size() != m_key.size())
        return false;
    // Every byte is compared, whatever the first difference, so the time taken does not
    // tell how much of the key was right.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < key.size(); ++i)
        difference |= static_cast<unsigned char>(key[i] ^ m_key[i]);
    return difference == 0;
}
