// The INI text form of the settings file and of exported settings copies: 8-bit text,
// one byte per character, CR LF line ends, sections and keys in tree order.
#pragma once

#include <QByteArray>
#include <QString>

#include <boost/property_tree/ptree.hpp>

class CSettingsIniFile {
public:
    // The file's bytes for a tree: the keys directly under the root first, then every
    // section with keys as "[name]" and its "key=value" lines; no blank lines, no
    // spaces around "=". Line breaks inside a name or value are written as blanks and
    // characters above 255 as "?", so every value stays on its own line.
    static QByteArray Write(const boost::property_tree::wptree& tree);

    // Parses the bytes into tree under the reader's rules (lines trimmed, ";" and "#"
    // comments, sections dropped when empty). On a rejection returns false with the
    // 1-based line and the reader's reason ("duplicate key name", ...), tree untouched.
    static bool Read(const QByteArray& bytes, boost::property_tree::wptree& tree, int& line, QString& reason);
};
