// INI reading through Boost's reader on an in-memory wide stream (so the bytes are taken
// one per character, whatever locale the process runs in), and a writer of our own for
// the exact bytes of the file.
#include "settings/SettingsIniFile.h"

#include <boost/property_tree/ini_parser.hpp>

#include <locale>
#include <sstream>

namespace {

// Appends text as file bytes: CR LF, CR and LF each become one blank, characters above
// 255 become "?".
void AppendFileText(QByteArray& out, const std::wstring& text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\r') {
            if (i + 1 < text.size() && text[i + 1] == L'\n')
                ++i;
            out.append(' ');
        } else if (c == L'\n') {
            out.append(' ');
        } else if (static_cast<unsigned long>(c) > 255) {
            out.append('?');
        } else {
            out.append(static_cast<char>(static_cast<unsigned char>(c)));
        }
    }
}

void AppendKeyLine(QByteArray& out, const std::wstring& key, const std::wstring& value)
{
    AppendFileText(out, key);
    out.append('=');
    AppendFileText(out, value);
    out.append("\r\n");
}

} // namespace

QByteArray CSettingsIniFile::Write(const boost::property_tree::wptree& tree)
{
    QByteArray out;
    for (const auto& node : tree) {
        if (node.second.empty())
            AppendKeyLine(out, node.first, node.second.data());
    }
    for (const auto& section : tree) {
        if (section.second.empty())
            continue;
        out.append('[');
        AppendFileText(out, section.first);
        out.append("]\r\n");
        for (const auto& key : section.second) {
            if (key.second.empty())
                AppendKeyLine(out, key.first, key.second.data());
        }
    }
    return out;
}

bool CSettingsIniFile::Read(const QByteArray& bytes, boost::property_tree::wptree& tree, int& line, QString& reason)
{
    std::wstring text;
    text.reserve(static_cast<size_t>(bytes.size()));
    for (char c : bytes)
        text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    std::wistringstream stream(text);
    stream.imbue(std::locale::classic());
    boost::property_tree::wptree parsed;
    try {
        boost::property_tree::ini_parser::read_ini(stream, parsed);
    } catch (const boost::property_tree::ini_parser_error& e) {
        line = static_cast<int>(e.line());
        reason = QString::fromStdString(e.message());
        return false;
    } catch (const boost::property_tree::ptree_error& e) {
        line = 0;
        reason = QString::fromLocal8Bit(e.what());
        return false;
    }
    tree.swap(parsed);
    line = 0;
    reason.clear();
    return true;
}
