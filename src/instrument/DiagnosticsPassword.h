// The diagnostics window's password. The settings hold only a salted PBKDF2-SHA256 hash
// of it, never its clear text: "pbkdf2-sha256$<iterations>$<salt in hex>$<key in hex>".
#pragma once

#include <QByteArray>
#include <QString>

// The key of the hash in section "misc". Without it the program's default hash applies.
constexpr const char* DIAGNOSTICS_PASSWORD_KEY = "diagnostics_password_hash";

// The iterations of a hash made here: one check costs a few milliseconds, so the
// prompt can check every keystroke.
constexpr int PASSWORD_HASH_ITERATIONS = 2000;
// A stored value asking for more iterations than this is refused, so that a damaged
// value cannot stall the prompt at every keystroke.
constexpr int PASSWORD_HASH_MAXIMUM_ITERATIONS = 1000000;

// The hash the program opens the diagnostics window with when the settings hold none.
QString DefaultDiagnosticsPasswordHash();

// Re-reads the settings file and returns the stored hash, or the default when the key
// is missing.
QString ReadDiagnosticsPasswordHash();

// The text form of the hash of password (UTF-8) under salt and iterations.
QString MakePasswordHash(const QString& password, const QByteArray& salt, int iterations);

// A stored hash taken apart. A text that is not a well-formed hash gives an invalid one,
// which matches nothing.
class CPasswordHash {
public:
    explicit CPasswordHash(const QString& text);

    bool IsValid() const { return m_iterations > 0; }
    // Whether typed hashes to the stored key under the stored salt and iterations; the
    // keys are compared in constant time.
    bool Matches(const QString& typed) const;

private:
    int m_iterations = 0;
    QByteArray m_salt;
    QByteArray m_key;
};
