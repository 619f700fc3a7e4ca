// The program's service and its answers to the mapping program, and the beam moves and
// registration notices it sends the mapping program.
#include "links/DdeServer.h"

#include "app/QuillonApp.h"
#include "app/QuillonDoc.h"
#include "links/MapLink.h"
#include "platform/NumberFormat.h"
#include "platform/StringTable.h"
#include "platform/WindowData.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <string>

namespace {

std::atomic<int> g_executeTimeoutMs{maplink::EXECUTE_TIMEOUT_MS};

// The decimal integer at the start of text (after white space), 0 when it does not start
// with one, held within the range of an int.
int LeadingInteger(const QString& text)
{
    const long long value = platform::ParseIntegerC(text.toLatin1().toStdString());
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// The decimal number at the start of text (after white space), 0 when it does not start
// with one; "inf", "nan" and hexadecimal forms are no decimal numbers.
double LeadingDecimal(const QString& text)
{
    const std::string latin = text.trimmed().toLatin1().toStdString();
    const size_t length = platform::DecimalNumberLength(latin);
    return length == 0 ? 0.0 : platform::ParseDoubleC(std::string_view(latin).substr(0, length));
}

// The UTF-16 text at the start of data, ending at its first zero unit within the first
// limit bytes; nothing when there is no zero there.
std::optional<QString> TerminatedUtf16(const QByteArray& data, int limit)
{
    const qsizetype bytes = qMin<qsizetype>(data.size(), limit);
    QString text;
    for (qsizetype i = 0; i + 1 < bytes; i += 2) {
        const char16_t unit = static_cast<char16_t>(static_cast<uint8_t>(data[i]) | (static_cast<uint8_t>(data[i + 1]) << 8));
        if (unit == 0)
            return text;
        text.append(QChar(unit));
    }
    return std::nullopt;
}

// A zero-filled block of size bytes that begins with head.
QByteArray Block(const QByteArray& head, int size)
{
    QByteArray block(size, '\0');
    block.replace(0, qMin<qsizetype>(head.size(), size), head.left(size));
    return block;
}

} // namespace

void ParsePointList(QStringList& list, const QString& text, int count)
{
    list.clear();
    if (text.isEmpty()) {
        for (int i = 1; i <= count; ++i)
            list.append(platform::QFormatC("%d", i));
        return;
    }
    if (!text.contains(QLatin1Char('\n'))) {
        list.append(text);
        return;
    }
    qsizetype start = 0;
    for (qsizetype end = text.indexOf(QLatin1Char('\n')); end >= 0; end = text.indexOf(QLatin1Char('\n'), start)) {
        list.append(text.mid(start, end - start));
        start = end + 1;
    }
}

CDdeServer::CDdeServer(CMapLink& owner) : m_owner(owner)
{
    m_strServiceName = platform::LoadStringResource(maplink::IDS_SERVICE_NAME);
    m_pInstance = std::make_unique<platform::CDdeInstance>(
        [this](const platform::DdeTransaction& transaction) { return DdeServerCallback(transaction); });
    // Without a private folder for services nothing is registered and no transaction
    // ever arrives; the outgoing ones then fail.
    if (m_pInstance->IsInitialized())
        m_bRegistered = m_pInstance->RegisterService(m_strServiceName);
}

CDdeServer::~CDdeServer()
{
    if (m_bRegistered)
        m_pInstance->UnregisterService(m_strServiceName);
    m_pInstance.reset();
}

void CDdeServer::SetExecuteTimeoutMs(int ms) { g_executeTimeoutMs.store(qMax(1, ms)); }

int CDdeServer::ExecuteTimeoutMs() { return g_executeTimeoutMs.load(); }

bool CDdeServer::SendToMap(const QString& topic, uint32_t type, const QString& item, uint32_t format,
                           const QByteArray& data, int timeoutMs)
{
    const platform::HCONV conversation = m_pInstance->Connect(maplink::MAP_SERVICE, topic);
    if (conversation == 0) {
        m_pInstance->GetLastError(); // clears it
        return false;
    }
    const bool ok = m_pInstance->ClientTransaction(conversation, type, item, format, data, timeoutMs).ok;
    if (!ok)
        m_pInstance->GetLastError();
    m_pInstance->Disconnect(conversation);
    return ok;
}

bool CDdeServer::MoveBeam(int index)
{
    const QByteArray block = Block(QByteArray::number(index), maplink::MOVE_BEAM_BLOCK_BYTES);
    return SendToMap(maplink::MAP_TOPIC_MOVE_BEAM, platform::XTYP_POKE, maplink::MAP_ITEM_MOVE_BEAM, platform::CF_TEXT,
                     block, platform::TIMEOUT_ASYNC);
}

bool CDdeServer::SendRegistration(int kind)
{
    QString command = QStringLiteral("Start");
    if (kind == REGISTRATION_START_STANDALONE)
        command = QStringLiteral("StartStandalone");
    else if (kind == REGISTRATION_REGISTER)
        command = QStringLiteral("Register");
    // The command and its terminator, then zeros to the end of the block.
    const QByteArray block = Block(platform::Utf16WithTerminator(command), maplink::REGISTRATION_BLOCK_BYTES);
    return SendToMap(maplink::MAP_TOPIC_NOTIFY_REGISTRATION, platform::XTYP_EXECUTE, QString(), 0, block,
                     g_executeTimeoutMs.load());
}

bool CDdeServer::PostAcquisitionFile(const QString& fileName)
{
    m_strResultFileName = fileName;
    m_pInstance->PostAdvise(maplink::TOPIC_ACQUIRE);
    return true;
}

bool CDdeServer::OpenDocumentAtPoint(const QString& path, int index)
{
    CQuillonApp* app = GetQuillonApp();
    // An empty path would make a new document rather than open one.
    if (!app || path.isEmpty())
        return false;
    auto* document = dynamic_cast<CQuillonDoc*>(app->OpenDocumentFile(path));
    return document && document->SelectPoint(index, true);
}

platform::DdeAnswer CDdeServer::DdeServerCallback(const platform::DdeTransaction& transaction)
{
    platform::DdeAnswer answer;
    switch (transaction.type) {
    case platform::XTYP_CONNECT: {
        const bool known = platform::DdeNamesEqual(transaction.topic, maplink::TOPIC_OPEN) ||
                           platform::DdeNamesEqual(transaction.topic, maplink::TOPIC_ACQUIRE) ||
                           platform::DdeNamesEqual(transaction.topic, maplink::TOPIC_NOTIFY) ||
                           platform::DdeNamesEqual(transaction.topic, maplink::TOPIC_UPDATE_SYSTEM_SETTINGS);
        answer.result = platform::DdeNamesEqual(transaction.service, m_strServiceName) && known ? 1 : 0;
        break;
    }
    case platform::XTYP_ADVSTART:
        answer = OnAdviseStart(transaction);
        break;
    case platform::XTYP_ADVREQ:
        if (platform::DdeNamesEqual(transaction.topic, maplink::TOPIC_ACQUIRE)) {
            // The name as UTF-16 text, then zeros to the end of the block. A name that
            // does not fit with its terminator is never cut (a cut path names another
            // file): the block is then empty.
            const QByteArray name = platform::Utf16WithTerminator(m_strResultFileName);
            answer.data = Block(name.size() <= maplink::FILENAME_BLOCK_BYTES ? name : QByteArray(),
                                maplink::FILENAME_BLOCK_BYTES);
            answer.dataItem = maplink::ITEM_FILENAME;
            answer.format = platform::CF_TEXT;
        }
        break;
    case platform::XTYP_EXECUTE:
        if (platform::DdeNamesEqual(transaction.topic, maplink::TOPIC_OPEN))
            answer.result = OnOpenExecute(transaction.data);
        break;
    default:
        break;
    }
    return answer;
}

bool CDdeServer::TakesNoRequest() const
{
    // While an acquisition runs, a Start waits on its way to one, or the finished run's
    // file is not yet handed back, no request is taken.
    const CQuillonApp* app = GetQuillonApp();
    return !app || app->IsAcquisitionUnderWay() || m_owner.IsHandingBack();
}

platform::DdeAnswer CDdeServer::OnAdviseStart(const platform::DdeTransaction& transaction)
{
    platform::DdeAnswer refused; // no advise loop is set up
    if (TakesNoRequest())
        return refused;
    const QString& item = transaction.item;
    if (platform::DdeNamesEqual(transaction.topic, maplink::TOPIC_ACQUIRE)) {
        const qsizetype space = item.indexOf(QLatin1Char(' '));
        const int count = LeadingInteger(space < 0 ? item : item.left(space));
        // A request for no points, or for more than a map holds, is refused: a run never
        // starts with nothing to do and no peer makes the program build countless points.
        if (count < 1 || count > maplink::MAX_REQUESTED_POINTS)
            return refused;
        QStringList labels;
        ParsePointList(labels, space < 0 ? QString() : item.mid(space + 1), count);
        m_owner.OnAcquireRequest(count, labels);
        platform::DdeAnswer accepted;
        accepted.result = 1;
        return accepted;
    }
    if (platform::DdeNamesEqual(transaction.topic, maplink::TOPIC_NOTIFY)) {
        m_owner.OnNotify(item == QStringLiteral("Enable"));
        return refused;
    }
    if (platform::DdeNamesEqual(transaction.topic, maplink::TOPIC_UPDATE_SYSTEM_SETTINGS)) {
        const qsizetype colon = item.indexOf(QLatin1Char(':'));
        if (item.contains(QStringLiteral("Beam Voltage")) && colon >= 0)
            m_owner.SetBeamVoltage(static_cast<float>(LeadingDecimal(item.mid(colon + 1))));
        return refused;
    }
    return refused;
}

uint32_t CDdeServer::OnOpenExecute(const QByteArray& data)
{
    // A document is not opened, nor its current point moved, under a running or starting
    // sequence, nor while a finished one is handed back.
    if (TakesNoRequest())
        return platform::DDE_FBUSY;
    // Data with no terminator in their first block hold no whole text: nothing is done.
    const std::optional<QString> text = TerminatedUtf16(data, maplink::FILENAME_BLOCK_BYTES);
    if (!text)
        return platform::DDE_FBUSY;
    const qsizetype mark = text->indexOf(QStringLiteral("++"));
    const QString path = mark < 0 ? *text : text->left(mark);
    const int index = mark < 0 ? 0 : LeadingInteger(text->mid(mark + 2));
    return OpenDocumentAtPoint(path, index) ? platform::DDE_FACK : platform::DDE_FBUSY;
}
