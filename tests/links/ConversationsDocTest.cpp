// docs/conversations.md against the program: its frame tables drive a plain socket that
// talks to a service of the program, and its limits, names and socket files are the
// program's own.
#include "LinkFixture.h"

#include "platform/ConversationWire.h"
#include "platform/StringTable.h"
#include "support/ConversationPeer.h"
#include "support/PumpEvents.h"

#include <QFile>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QtEndian>

#include <map>
#include <optional>

using namespace platform;
using testsupport::PumpUntil;

namespace {

// The document is found relative to the fixtures folder; a failed open is only an EXPECT, so an
// empty document follows and each later table lookup fails on its own.
QString Document()
{
    QFile file(QStringLiteral(KIVRA_FIXTURES "/../../docs/conversations.md"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return QString::fromUtf8(file.readAll());
}

// The rows of the first table under the heading, without its header and rule, each cell
// trimmed and without backticks.
std::vector<QStringList> Table(const QString& document, const QString& heading)
{
    // Lines are split on '\n' alone and the heading must equal a whole line, so a line that still
    // ends in '\r' or carries trailing spaces is not found.
    std::vector<QStringList> rows;
    const QStringList lines = document.split(QLatin1Char('\n'));
    qsizetype at = lines.indexOf(heading);
    EXPECT_GE(at, 0) << heading.toStdString();
    if (at < 0)
        return rows;
    // Skips any prose between the heading and the first line that begins with '|'.
    while (++at < lines.size() && !lines[at].startsWith(QLatin1Char('|'))) {
    }
    // The table ends at the first line that does not begin with '|'; its first two lines are the
    // header and the rule.
    for (qsizetype row = 0; at < lines.size() && lines[at].startsWith(QLatin1Char('|')); ++at, ++row) {
        if (row < 2)
            continue; // the header and the rule
        QStringList cells = lines[at].split(QLatin1Char('|'));
        // Splitting "| a | b |" gives "", " a ", " b ", "": mid drops the empty first and last
        // pieces.
        cells = cells.mid(1, cells.size() - 2);
        for (QString& cell : cells)
            cell = cell.remove(QLatin1Char('`')).trimmed();
        rows.push_back(cells);
    }
    return rows;
}

// A field of a frame as the document gives it: "topic (name)", "format (4)".
struct Field {
    QString label;
    QString size; // "1", "4", "name" or "data"
};

std::vector<Field> Fields(const QString& list)
{
    std::vector<Field> fields;
    // Built once; the whole part must match, and the greedy label means "a (b) (4)" gives the
    // label "a (b)" and the size "4".
    static const QRegularExpression pattern(QStringLiteral("^(.+) \\((1|4|name|data)\\)$"));
    for (const QString& part : list.split(QStringLiteral(", "))) {
        const QRegularExpressionMatch match = pattern.match(part.trimmed());
        EXPECT_TRUE(match.hasMatch()) << part.toStdString();
        // On a mismatch both captures are empty, so an empty field is still pushed after the
        // failure is recorded.
        fields.push_back({match.captured(1), match.captured(2)});
    }
    return fields;
}

// The values of one frame's fields, by label: numbers, names and data blocks.
struct Values {
    std::map<QString, uint32_t> numbers;
    std::map<QString, QString> names;
    std::map<QString, QByteArray> data;
};

// The frame tables of the document.
struct FrameTables {
    std::vector<QStringList> header;            // field, bytes, byte order, value
    // Each kind's name maps to its byte on the wire.
    std::map<QString, uint8_t> kinds;           // by kind
    std::map<QString, std::vector<Field>> rest; // the fields after the header, by kind

    // Each kinds row must have four cells: the name, its byte, a cell that is not read, and the
    // field list after the header. Any other row is reported and skipped.
    explicit FrameTables(const QString& document)
    {
        header = Table(document, QStringLiteral("### Frame header"));
        for (const QStringList& row : Table(document, QStringLiteral("### Kinds of frame"))) {
            if (row.size() != 4) {
                ADD_FAILURE() << row.join(QLatin1Char('|')).toStdString();
                continue;
            }
            kinds[row[0]] = static_cast<uint8_t>(row[1].toUInt());
            rest[row[0]] = Fields(row[3]);
        }
    }

    // The bytes of a frame of kind as the document lays it out.
    QByteArray Encode(const QString& kind, uint32_t id, const Values& values) const
    {
        // The payload is everything after the length; the header rows are written in the
        // document's order.
        QByteArray payload;
        // Writes value low byte first and drops bits above bytes*8: 0x01020304 over 4 bytes gives
        // 04 03 02 01.
        const auto number = [&](uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                payload.append(static_cast<char>((value >> (8 * i)) & 0xff));
        };
        // The length row matches none of these branches, so it adds nothing here; the length is
        // put in front once the payload's size is known.
        for (const QStringList& row : header) {
            if (row[0] == QStringLiteral("magic"))
                number(row[3].section(QLatin1Char(':'), 0, 0).toUInt(nullptr, 16), row[1].toInt());
            else if (row[0] == QStringLiteral("kind"))
                number(kinds.at(kind), row[1].toInt());
            else if (row[0] == QStringLiteral("id"))
                number(id, row[1].toInt());
        }
        for (const Field& field : rest.at(kind)) {
            // A name is a 2-byte count of UTF-16 units and then each unit in 2 bytes: "Topic"
            // gives 05 00 and ten more bytes.
            if (field.size == QStringLiteral("name")) {
                const QString name = values.names.at(field.label);
                number(static_cast<uint32_t>(name.size()), 2);
                for (QChar c : name)
                    number(c.unicode(), 2);
            } else if (field.size == QStringLiteral("data")) {
                const QByteArray data = values.data.at(field.label);
                // A data block is a 4-byte byte count and then the raw bytes.
                number(static_cast<uint32_t>(data.size()), 4);
                payload.append(data);
            } else {
                // values must hold every label the kind lists, since at() throws on a missing one;
                // labels the kind does not list are ignored.
                number(values.numbers.at(field.label), field.size.toInt());
            }
        }
        // The length is written as 4 little-endian bytes here; the first test checks that the
        // document gives the same.
        QByteArray frame;
        for (int i = 0; i < 4; ++i)
            frame.append(static_cast<char>((payload.size() >> (8 * i)) & 0xff));
        return frame + payload;
    }

    // A payload read as the document lays it out: its kind's name, its id and its fields;
    // nothing when it does not fit.
    std::optional<std::pair<QString, Values>> Decode(const QByteArray& payload, uint32_t& id) const
    {
        // payload starts after the length, as NextPayload returns it.
        qsizetype at = 0;
        bool fits = true;
        // Reads little-endian; a read past the end clears fits and returns 0 without moving at.
        const auto number = [&](int bytes) {
            uint32_t value = 0;
            if (at + bytes > payload.size()) {
                fits = false;
                return value;
            }
            for (int i = 0; i < bytes; ++i)
                value |= static_cast<uint32_t>(static_cast<uint8_t>(payload[at + i])) << (8 * i);
            at += bytes;
            return value;
        };
        QString kind;
        for (const QStringList& row : header) {
            if (row[0] == QStringLiteral("length"))
                continue;
            const uint32_t value = number(row[1].toInt());
            // A wrong magic rejects the payload at once; an empty payload reads a magic of 0 and
            // is rejected here too.
            if (row[0] == QStringLiteral("magic") && value != row[3].section(QLatin1Char(':'), 0, 0).toUInt(nullptr, 16))
                return std::nullopt;
            if (row[0] == QStringLiteral("kind")) {
                // Looks the byte up among the kinds; an unknown byte leaves kind empty and the
                // payload is rejected.
                for (const auto& entry : kinds)
                    kind = entry.second == value ? entry.first : kind;
            }
            // id is set through the reference as soon as it is read, even if the payload is
            // rejected later.
            if (row[0] == QStringLiteral("id"))
                id = value;
        }
        if (!fits || kind.isEmpty())
            return std::nullopt;
        Values values;
        for (const Field& field : rest.at(kind)) {
            if (field.size == QStringLiteral("name")) {
                const uint32_t units = number(2);
                QString name;
                // The loop stops as soon as a unit runs past the end.
                for (uint32_t i = 0; i < units && fits; ++i)
                    name.append(QChar(static_cast<char16_t>(number(2))));
                values.names[field.label] = name;
            } else if (field.size == QStringLiteral("data")) {
                const uint32_t length = number(4);
                // The block must fit inside the payload or it is rejected.
                fits = fits && at + length <= static_cast<uint32_t>(payload.size());
                if (fits)
                    values.data[field.label] = payload.mid(at, length);
                at += length;
            } else {
                values.numbers[field.label] = number(field.size.toInt());
            }
        }
        // The fields must use up the payload exactly; trailing bytes reject it.
        if (!fits || at != payload.size())
            return std::nullopt;
        return std::make_pair(kind, values);
    }
};

// The next frame's payload from socket, the test's thread serving meanwhile.
QByteArray NextPayload(QLocalSocket& socket)
{
    // PumpUntil keeps the thread's events running so the service on this thread can answer; an
    // empty result means the wait ran out.
    if (!PumpUntil([&] { return socket.bytesAvailable() >= 4; }))
        return {};
    // peek leaves the length in the socket until the whole frame has arrived, so neither read can
    // come up short.
    const QByteArray head = socket.peek(4);
    // The length is widened to 64 bits so that 4 + length cannot overflow.
    const qint64 length = qFromLittleEndian<uint32_t>(head.constData());
    if (!PumpUntil([&] { return socket.bytesAvailable() >= 4 + length; }))
        return {};
    socket.read(4);
    return socket.read(length);
}

} // namespace

TEST(ConversationsDocTest, ThePeerTheFrameTablesDescribeIsServed)
{
    const FrameTables tables(Document());
    // The header and the kinds are the program's.
    std::map<QString, QStringList> header;
    for (const QStringList& row : tables.header)
        header[row[0]] = row;
    // Exactly four distinct field names, each with its size and byte order checked below.
    ASSERT_EQ(header.size(), 4u);
    const std::pair<const char*, int> sizes[] = {{"length", 4}, {"magic", 4}, {"kind", 1}, {"id", 4}};
    for (const auto& [field, bytes] : sizes) {
        ASSERT_EQ(header.count(QString::fromLatin1(field)), 1u) << field;
        EXPECT_EQ(header[QString::fromLatin1(field)][1].toInt(), bytes) << field;
        // A multi-byte field must say little-endian, the one-byte kind "-".
        EXPECT_EQ(header[QString::fromLatin1(field)][2], bytes > 1 ? QStringLiteral("little-endian") : QStringLiteral("-"));
    }
    EXPECT_EQ(header[QStringLiteral("magic")][3].section(QLatin1Char(':'), 0, 0).toUInt(nullptr, 16), wire::FRAME_MAGIC);
    const std::map<QString, uint8_t> kinds = {
        {QStringLiteral("connect"), wire::KIND_CONNECT},   {QStringLiteral("execute"), wire::KIND_EXECUTE},
        {QStringLiteral("poke"), wire::KIND_POKE},         {QStringLiteral("request"), wire::KIND_REQUEST},
        {QStringLiteral("advise start"), wire::KIND_ADVSTART}, {QStringLiteral("advise stop"), wire::KIND_ADVSTOP},
        {QStringLiteral("reply"), wire::KIND_REPLY},       {QStringLiteral("advise data"), wire::KIND_ADVDATA},
    };
    // The document's kinds must be exactly the program's: the same names with the same bytes and
    // none more.
    EXPECT_EQ(tables.kinds, kinds);

    // A service of the program, and a peer that knows only the document.
    const QString service = QStringLiteral("Doc Peer Test");
    // Default answers, except that a poke is refused as busy and a request or advise request
    // returns the item followed by "-data" as text under the data item "Payload".
    CDdeInstance instance([](const DdeTransaction& t) {
        DdeAnswer answer = testsupport::ConversationPeer::DefaultAnswer(t);
        if (t.type == XTYP_POKE)
            answer.result = DDE_FBUSY;
        if (t.type == XTYP_REQUEST || t.type == XTYP_ADVREQ) {
            answer.data = t.item.toUtf8() + "-data";
            answer.dataItem = QStringLiteral("Payload");
            answer.format = CF_TEXT;
        }
        return answer;
    });
    ASSERT_TRUE(instance.RegisterService(service));
    QLocalSocket socket;
    socket.connectToServer(ConversationServicePath(service));
    // Waits at most 2000 ms for the service's socket.
    ASSERT_TRUE(socket.waitForConnected(2000));
    uint32_t id = 0;
    // Sends one frame and takes the next payload; only a reply carrying the id just sent counts.
    const auto answerTo = [&](const QString& kind, uint32_t sent, const Values& values) -> std::optional<Values> {
        socket.write(tables.Encode(kind, sent, values));
        const auto reply = tables.Decode(NextPayload(socket), id);
        if (!reply || reply->first != QStringLiteral("reply") || id != sent)
            return std::nullopt;
        return reply->second;
    };
    Values connect;
    connect.names = {{QStringLiteral("service"), service}, {QStringLiteral("topic"), QStringLiteral("Topic")}};
    const std::optional<Values> made = answerTo(QStringLiteral("connect"), 41, connect);
    ASSERT_TRUE(made.has_value());
    // The reply to a connect carries an answer of 1.
    EXPECT_EQ(made->numbers.at(QStringLiteral("answer")), 1u);

    // Every client transaction, wanting its reply; the reply as the document has it.
    const struct {
        const char* kind;
        uint32_t answer;
        QByteArray data; // a request's
    } transactions[] = {
        {"execute", DDE_FACK, {}}, {"poke", DDE_FBUSY, {}}, {"request", 0, "Item-data"}, {"advise start", 1, {}},
        {"advise stop", 1, {}},    {"advise start", 1, {}},
    };
    // Ids run from 101, one for each transaction, so each reply can be tied to its frame.
    uint32_t sent = 100;
    for (const auto& t : transactions) {
        SCOPED_TRACE(t.kind);
        Values values;
        values.numbers = {{QStringLiteral("want reply"), 1}, {QStringLiteral("format"), CF_TEXT}};
        values.names = {{QStringLiteral("item"), QStringLiteral("Item")}};
        values.data = {{QStringLiteral("data"), QByteArray("abc")}};
        const std::optional<Values> reply = answerTo(QString::fromLatin1(t.kind), ++sent, values);
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->numbers.at(QStringLiteral("answer")), t.answer);
        // has data is 1 only for the request, whose reply carries the service's data.
        EXPECT_EQ(reply->numbers.at(QStringLiteral("has data")), t.data.isEmpty() ? 0u : 1u);
        EXPECT_EQ(reply->data.at(QStringLiteral("data")), t.data);
    }
    // The advise data of the loop.
    ASSERT_TRUE(instance.PostAdvise(QStringLiteral("Topic")));
    const auto data = tables.Decode(NextPayload(socket), id);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->first, QStringLiteral("advise data"));
    EXPECT_EQ(data->second.names.at(QStringLiteral("item")), QStringLiteral("Item"));
    EXPECT_EQ(data->second.names.at(QStringLiteral("data item")), QStringLiteral("Payload"));
    EXPECT_EQ(data->second.numbers.at(QStringLiteral("format")), CF_TEXT);
    EXPECT_EQ(data->second.data.at(QStringLiteral("data")), QByteArray("Item-data"));
}

TEST(ConversationsDocTest, LimitsNamesAndSocketFilesAreTheProgramsOwn)
{
    const QString document = Document();
    // A default-constructed ConversationTimeouts supplies the times the document must give.
    const ConversationTimeouts defaults;
    // The keys are the exact first cells of the limits table; a second cell that is not a plain
    // integer reads as 0 and fails the comparison.
    const std::map<QString, qint64> limits = {
        {QStringLiteral("longest name, UTF-16 units"), MAX_DDE_NAME_UNITS},
        {QStringLiteral("largest data block, bytes"), MAX_DDE_DATA_BYTES},
        {QStringLiteral("largest payload, bytes"), wire::MAX_FRAME_PAYLOAD},
        {QStringLiteral("conversations a service serves at once"), wire::MAX_SERVER_CONNECTIONS},
        {QStringLiteral("silence after which a conversation makes room for a new one, ms"), defaults.idleMs},
        {QStringLiteral("advise loops of one conversation"), wire::MAX_ADVISE_LOOPS},
        {QStringLiteral("frames of one conversation handled in a row, frames"), wire::MAX_FRAMES_PER_PASS},
        {QStringLiteral("wait for a new connection's connect and for the rest of a frame begun, ms"), defaults.frameMs},
        {QStringLiteral("wait to connect and for the answer to a connect, ms"), defaults.connectMs},
        {QStringLiteral("wait for the mapping program to acknowledge a notice, ms"), maplink::EXECUTE_TIMEOUT_MS},
        {QStringLiteral("pause after a beam move before the point is acquired, ms"), maplink::BEAM_SETTLE_MS},
        {QStringLiteral("file-name block, bytes"), maplink::FILENAME_BLOCK_BYTES},
        {QStringLiteral("beam-move block, bytes"), maplink::MOVE_BEAM_BLOCK_BYTES},
        {QStringLiteral("notice block, bytes"), maplink::REGISTRATION_BLOCK_BYTES},
        {QStringLiteral("most points of one request"), maplink::MAX_REQUESTED_POINTS},
    };
    std::map<QString, qint64> documented;
    for (const QStringList& row : Table(document, QStringLiteral("## Limits and time-outs")))
        documented[row.value(0)] = row.value(1).toLongLong();
    // Map equality: the same rows with the same values and no extra rows.
    EXPECT_EQ(documented, limits);

    std::map<QString, QString> names;
    for (const QStringList& row : Table(document, QStringLiteral("### Names")))
        names[row.value(0)] = row.value(1);
    // The map keeps the later of the two "its topics" rows, which is the mapping program's;
    // Kivra's own topics are checked by position below.
    const std::map<QString, QString> expected = {
        {QStringLiteral("Kivra's service"), LoadStringResource(maplink::IDS_SERVICE_NAME)},
        {QStringLiteral("its topics"), QStringList{maplink::MAP_TOPIC_MOVE_BEAM, maplink::MAP_TOPIC_NOTIFY_REGISTRATION}.join(QStringLiteral(", "))},
        {QStringLiteral("the item of its advise data on Acquire"), maplink::ITEM_FILENAME},
        {QStringLiteral("the mapping program's service"), maplink::MAP_SERVICE},
        {QStringLiteral("the item of the beam-move poke"), maplink::MAP_ITEM_MOVE_BEAM},
        {QStringLiteral("the notices"), QStringLiteral("Start, StartStandalone, Register")},
    };
    EXPECT_EQ(names, expected);
    // The first "its topics" row is Kivra's own.
    const auto rows = Table(document, QStringLiteral("### Names"));
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[1].value(1), QStringList({maplink::TOPIC_OPEN, maplink::TOPIC_ACQUIRE, maplink::TOPIC_NOTIFY,
                                             maplink::TOPIC_UPDATE_SYSTEM_SETTINGS})
                                    .join(QStringLiteral(", ")));

    const auto sockets = Table(document, QStringLiteral("### Service sockets"));
    ASSERT_EQ(sockets.size(), 2u);
    // Each service's socket file is named in the table, lies in the conversations folder and has
    // the hash's length.
    for (const QStringList& row : sockets) {
        EXPECT_EQ(ConversationServicePath(row.value(0)), ConversationsFolder() + QLatin1Char('/') + row.value(1));
        EXPECT_EQ(row.value(1).size(), wire::HASH_LENGTH);
    }
    EXPECT_TRUE(ConversationsFolder().endsWith(QStringLiteral("/kivra-conversations")));
}
