// The program's service as the mapping program meets it: the answer to every kind of
// request and what each changes in the application, and the link's own operations.
#include "LinkFixture.h"

#include "acquisition/Acquisition.h"
#include "instrument/AESGunProperties.h"
#include "platform/DocTemplate.h"
#include "platform/StringTable.h"
#include "platform/WindowData.h"
#include "support/FakeMappingProgram.h"
#include "support/PumpEvents.h"

#include <QTemporaryDir>

#include <optional>

using namespace platform;
using testsupport::FakeMappingProgram;

namespace {

// Builds a request addressed to the service name "Quillon" in CF_TEXT; item and data default to
// empty, and a case that needs another service overwrites t.service afterwards.
DdeTransaction Transaction(uint32_t type, const QString& topic, const QString& item = QString(),
                           const QByteArray& data = QByteArray())
{
    DdeTransaction t;
    t.type = type;
    t.service = QStringLiteral("Quillon");
    t.topic = topic;
    t.item = item;
    t.format = CF_TEXT;
    t.data = data;
    return t;
}

// SetUp starts the application, so every test here meets a running program whose link and service
// are already installed.
class DdeServerTest : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        Start();
    }
    // Calls the server's callback directly, with no conversation, so the result is exactly what
    // the server answers for that one transaction.
    DdeAnswer Answer(const DdeTransaction& t) { return Link().Server().DdeServerCallback(t); }
    // The document open under path, or null.
    CQuillonDoc* OpenAt(const QString& path) const
    {
        // Scans every document of the template and compares path names exactly; a differently
        // spelled path counts as not open.
        for (CDocument* document : app->GetDocTemplate()->GetDocuments()) {
            if (document->GetPathName() == path)
                return static_cast<CQuillonDoc*>(document);
        }
        return nullptr;
    }
    // A saved survey document of three points.
    QString SaveThreePoints()
    {
        // The new document starts with one acquisition; the loop clones its setup twice, giving
        // three points that match the three labels and the count checked after each Open.
        app->m_nAcquisitionType = 0;
        auto* document = static_cast<CQuillonDoc*>(app->OnFileNew());
        EXPECT_NE(document, nullptr);
        for (int i = 0; i < 2; ++i)
            document->m_acquisitions.push_back(document->m_acquisitions[0]->CloneSetup());
        document->m_pointLabels = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        // The name holds a space, so the Open tests also carry a space through the path text.
        const QString path = m_folder.filePath(QStringLiteral("three points.qln"));
        EXPECT_TRUE(document->OnSaveDocument(path));
        return path;
    }
    QTemporaryDir m_folder;
};

} // namespace

TEST_F(DdeServerTest, ServiceRegisteredAndConnectsAnswered)
{
    EXPECT_TRUE(Link().Server().IsRegistered());
    EXPECT_EQ(LoadStringResource(maplink::IDS_SERVICE_NAME), QStringLiteral("Quillon"));
    // Connects on "QUILLON" and "notify" are answered, so service and topic are matched without
    // regard to case. An unknown topic, or another service name, gets 0.
    const struct {
        const char* service;
        const char* topic;
        uint32_t answer;
    } cases[] = {
        {"Quillon", "Open", 1},   {"Quillon", "Acquire", 1}, {"QUILLON", "notify", 1},
        {"Quillon", "UpdateSystemSettings", 1}, {"Quillon", "Other", 0}, {"Ostrel", "Acquire", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.service) + " " + c.topic);
        DdeTransaction t = Transaction(XTYP_CONNECT, QString::fromLatin1(c.topic));
        t.service = QString::fromLatin1(c.service);
        EXPECT_EQ(Answer(t).result, c.answer);
    }
    // A second program of the same user does not take the service over.
    CDdeInstance other([](const DdeTransaction&) { return DdeAnswer{}; });
    EXPECT_FALSE(other.RegisterService(QStringLiteral("Quillon")));
}

TEST_F(DdeServerTest, EveryRequestAndWhatItChanges)
{
    const QString path = SaveThreePoints();
    // Open requests carry the text as UTF-16 with a terminating zero unit.
    const auto open = [](const QString& text) { return Utf16WithTerminator(text); };
    // 512 copies of the two bytes 'a' and zero make a 1024-byte block in which no two-byte unit is
    // zero. With the path appended after it, the request is answered busy.
    QByteArray unterminated;
    for (int i = 0; i < 512; ++i)
        unterminated += QByteArray("a\0", 2);
    const QStringList none;
    const std::optional<int> closed;
    // Cases run in order and the document opened by an Open stays open. Before "Open at index 2"
    // the point is none; every later case finds the document open, with the point left by the case
    // before it.
    const struct Case {
        const char* name;
        uint32_t type;
        const char* topic;
        QString item;
        QByteArray data;
        bool acquiring;
        uint32_t answer;
        // After a refused request this stays at the 1 set before each case, and labels stay empty.
        int count;                // requested points afterwards
        QStringList labels;       // requested labels afterwards
        bool active;              // the link afterwards
        bool notify;
        float beamVoltage;        // of the saved system gun properties
        std::optional<int> point; // the saved document's current point; none: not open
    } cases[] = {
        {"three", XTYP_ADVSTART, "Acquire", "3", {}, false, 1, 3, {"1", "2", "3"}, true, false, 3000, closed},
        {"two labels", XTYP_ADVSTART, "Acquire", "2 A1\nB7\n", {}, false, 1, 2, {"A1", "B7"}, true, false, 3000, closed},
        {"last without line feed", XTYP_ADVSTART, "Acquire", "2 A1\nB7", {}, false, 1, 2, {"A1"}, true, false, 3000, closed},
        {"one label", XTYP_ADVSTART, "acquire", "1 Spot", {}, false, 1, 1, {"Spot"}, true, false, 3000, closed},
        {"as many as a map holds", XTYP_ADVSTART, "Acquire", "4096 X", {}, false, 1, 4096, {"X"}, true, false, 3000, closed},
        {"no points", XTYP_ADVSTART, "Acquire", "0", {}, false, 0, 1, none, false, false, 3000, closed},
        {"minus one", XTYP_ADVSTART, "Acquire", "-1 A\n", {}, false, 0, 1, none, false, false, 3000, closed},
        {"not a number", XTYP_ADVSTART, "Acquire", "Spot", {}, false, 0, 1, none, false, false, 3000, closed},
        {"too many points", XTYP_ADVSTART, "Acquire", "4097", {}, false, 0, 1, none, false, false, 3000, closed},
        {"huge count", XTYP_ADVSTART, "Acquire", "99999999999999999999", {}, false, 0, 1, none, false, false, 3000, closed},
        {"while acquiring", XTYP_ADVSTART, "Acquire", "3", {}, true, 0, 1, none, false, false, 3000, closed},
        {"enable", XTYP_ADVSTART, "Notify", "Enable", {}, false, 0, 1, none, false, true, 3000, closed},
        {"enable in lower case", XTYP_ADVSTART, "Notify", "enable", {}, false, 0, 1, none, false, false, 3000, closed},
        {"enable while acquiring", XTYP_ADVSTART, "Notify", "Enable", {}, true, 0, 1, none, false, false, 3000, closed},
        {"beam voltage", XTYP_ADVSTART, "UpdateSystemSettings", "Beam Voltage: 5000", {}, false, 0, 1, none, false, false, 5000, closed},
        {"without the colon", XTYP_ADVSTART, "UpdateSystemSettings", "Beam Voltage 5000", {}, false, 0, 1, none, false, false, 3000, closed},
        {"not a decimal", XTYP_ADVSTART, "UpdateSystemSettings", "Beam Voltage:nan", {}, false, 0, 1, none, false, false, 0, closed},
        {"beam voltage while acquiring", XTYP_ADVSTART, "UpdateSystemSettings", "Beam Voltage: 5000", {}, true, 0, 1, none, false, false, 3000, closed},
        {"advise start on Open", XTYP_ADVSTART, "Open", "3", {}, false, 0, 1, none, false, false, 3000, closed},
        {"Open while acquiring", XTYP_EXECUTE, "Open", {}, open(path + "++2"), true, DDE_FBUSY, 1, none, false, false, 3000, closed},
        {"Open with no terminator in the block", XTYP_EXECUTE, "Open", {}, unterminated + open(path), false, DDE_FBUSY, 1, none, false, false, 3000, closed},
        {"execute on Acquire", XTYP_EXECUTE, "Acquire", {}, open(path), false, DDE_FNOTPROCESSED, 1, none, false, false, 3000, closed},
        {"poke on Open", XTYP_POKE, "Open", "x", open(path), false, 0, 1, none, false, false, 3000, closed},
        {"Open at index 2", XTYP_EXECUTE, "Open", {}, open(path + "++2"), false, DDE_FACK, 1, none, false, false, 3000, 2},
        {"Open with the path alone", XTYP_EXECUTE, "Open", {}, open(path), false, DDE_FACK, 1, none, false, false, 3000, 0},
        {"Open past the points", XTYP_EXECUTE, "Open", {}, open(path + "++3"), false, DDE_FBUSY, 1, none, false, false, 3000, 0},
        {"Open with no number after the mark", XTYP_EXECUTE, "Open", {}, open(path + "++x") + "zzzz", false, DDE_FACK, 1, none, false, false, 3000, 0},
        {"Open of a file that is not there", XTYP_EXECUTE, "Open", {}, open(path + ".gone++1"), false, DDE_FBUSY, 1, none, false, false, 3000, 0},
        {"Open of an empty path", XTYP_EXECUTE, "Open", {}, open("++1"), false, DDE_FBUSY, 1, none, false, false, 3000, 0},
    };
    // Each case restores the same state first, so its expectations depend only on its own request
    // and on whether the document is already open.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh state: no request, no notices, the gun's beam at 3 kV in the settings.
        Link().OnAcquisitionCancelled(nullptr);
        app->m_nRequestedPoints = 1;
        app->m_requestedPoints.clear();
        app->m_bNotifyEnabled = false;
        app->m_pGunProperties->m_fBeamVoltage = 3000;
        // Writes 3000 to the saved settings so the value read back afterwards shows what this case
        // alone saved. For example, "Beam Voltage:nan" reads back as 0 and a missing colon leaves
        // 3000.
        ASSERT_TRUE(app->m_pGunProperties->SaveSystemProperties());
        const size_t documents = app->GetDocTemplate()->GetDocuments().size();

        // Acquiring is set only around the request and cleared right after it, so the checks and
        // the next case see an idle program.
        app->m_bAcquiring = c.acquiring;
        EXPECT_EQ(Answer(Transaction(c.type, QString::fromLatin1(c.topic), c.item, c.data)).result, c.answer);
        app->m_bAcquiring = false;
        EXPECT_EQ(app->m_nRequestedPoints.load(), c.count);
        // The 4096 case sets the count but its labels are not compared.
        if (c.count != 4096) {
            EXPECT_EQ(app->m_requestedPoints, c.labels);
        }
        EXPECT_EQ(app->IsMapLinkActive(), c.active);
        EXPECT_EQ(app->m_bNotifyEnabled.load(), c.notify);
        CAESGunProperties saved;
        ASSERT_TRUE(saved.LoadSystemProperties());
        EXPECT_EQ(saved.m_fBeamVoltage, c.beamVoltage);
        CQuillonDoc* opened = OpenAt(path);
        // The document must be open exactly when the case names a current point.
        ASSERT_EQ(opened != nullptr, c.point.has_value());
        if (opened) {
            EXPECT_EQ(opened->m_nCurrent, *c.point);
            EXPECT_EQ(opened->GetAcquisitionCount(), 3);
        }
        // Only the first open adds a document; nothing else does.
        EXPECT_LE(app->GetDocTemplate()->GetDocuments().size(), documents + 1);
    }
}

TEST_F(DdeServerTest, AdviseRequestsAnswerTheLastFileName)
{
    // Before any post: a whole block of zeros.
    DdeAnswer answer = Answer(Transaction(XTYP_ADVREQ, QStringLiteral("Acquire"), QStringLiteral("3")));
    // Before anything is posted, an advise request on Acquire answers a full 1024-byte block of
    // zeros under item "Filename". Notify and a plain request answer no data.
    ASSERT_TRUE(answer.data.has_value());
    EXPECT_EQ(*answer.data, QByteArray(1024, '\0'));
    EXPECT_EQ(answer.dataItem, QStringLiteral("Filename"));
    EXPECT_EQ(answer.format, CF_TEXT);
    EXPECT_FALSE(Answer(Transaction(XTYP_ADVREQ, QStringLiteral("Notify"), QStringLiteral("x"))).data.has_value());
    EXPECT_FALSE(Answer(Transaction(XTYP_REQUEST, QStringLiteral("Acquire"), QStringLiteral("Filename"))).data.has_value());

    // The name as UTF-16 text, then zeros; the name outlives the request.
    const QString name = QStringLiteral("/data/Kupfer \u00fc.qln");
    // The posted name is answered for any item, including one different from the request's, and it
    // stays until the next post.
    EXPECT_TRUE(Link().Server().PostAcquisitionFile(name));
    answer = Answer(Transaction(XTYP_ADVREQ, QStringLiteral("Acquire"), QStringLiteral("1")));
    ASSERT_TRUE(answer.data.has_value());
    QByteArray expected = Utf16WithTerminator(name);
    expected += QByteArray(1024 - expected.size(), '\0');
    EXPECT_EQ(*answer.data, expected);
    // The longest name that fits with its terminator, and one unit more: never cut.
    const QString longest(511, QLatin1Char('p'));
    Link().Server().PostAcquisitionFile(longest);
    EXPECT_EQ(*Answer(Transaction(XTYP_ADVREQ, QStringLiteral("Acquire"))).data, Utf16WithTerminator(longest));
    Link().Server().PostAcquisitionFile(longest + QLatin1Char('p'));
    EXPECT_EQ(*Answer(Transaction(XTYP_ADVREQ, QStringLiteral("Acquire"))).data, QByteArray(1024, '\0'));
}

TEST_F(DdeServerTest, BeamMovesAndNotices)
{
    FakeMappingProgram map;
    ASSERT_TRUE(map.IsRegistered());
    // An inactive link moves nothing, sends nothing and does not wait.
    int64_t before = clock.NowMicroseconds();
    EXPECT_TRUE(app->MoveBeamToPoint(4));
    EXPECT_EQ(clock.NowMicroseconds(), before);
    // An active one pokes the index and waits 500 ms for the beam.
    Link().OnAcquireRequest(3, {});
    before = clock.NowMicroseconds();
    EXPECT_TRUE(app->MoveBeamToPoint(12));
    // 500000 microseconds is the 500 ms wait for the beam after each poke.
    EXPECT_EQ(clock.NowMicroseconds() - before, 500000);
    // Negative indexes are sent as they are, as decimal text.
    EXPECT_TRUE(Link().MoveBeam(-7));
    // The pokes reach the fake program asynchronously, so events are pumped until both have
    // arrived.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return map.BeamMoves().size() == 2; }));
    // Each poke is the index as text followed by 31 zero bytes.
    EXPECT_EQ(map.BeamMoves()[0], QByteArray("12") + QByteArray(31, '\0'));
    EXPECT_EQ(map.BeamMoves()[1], QByteArray("-7") + QByteArray(31, '\0'));

    // The notices go whether or not the link is active: 60-byte blocks, zeros after the
    // command's terminator.
    EXPECT_TRUE(Link().NotifyStart(true));
    EXPECT_TRUE(Link().NotifyStart(false));
    // The link is made inactive before the register notice, to show that notices do not need an
    // active link.
    Link().OnAcquisitionCancelled(nullptr);
    EXPECT_TRUE(Link().NotifyRegister());
    const auto notices = map.Registrations();
    ASSERT_EQ(notices.size(), 3u);
    const QString commands[] = {QStringLiteral("StartStandalone"), QStringLiteral("Start"), QStringLiteral("Register")};
    for (size_t i = 0; i < 3; ++i) {
        QByteArray expected = Utf16WithTerminator(commands[i]);
        // Each notice is padded to 60 bytes. "StartStandalone", for example, takes 15 units plus
        // the terminator, which is 32 bytes, followed by 28 zeros.
        expected += QByteArray(60 - expected.size(), '\0');
        EXPECT_EQ(notices[i], expected);
    }

    // Once the mapping program has gone, every one of them fails; an active link still
    // waits for the beam.
    map.Quit();
    // With no mapping program left to receive it, the notice reports failure.
    EXPECT_FALSE(Link().NotifyRegister());
    Link().OnAcquireRequest(2, {});
    before = clock.NowMicroseconds();
    // The move itself fails, but the active link still waits the full 500 ms.
    EXPECT_FALSE(app->MoveBeamToPoint(1));
    EXPECT_EQ(clock.NowMicroseconds() - before, 500000);
    // Leaves the link inactive for the fixture's teardown.
    Link().OnAcquisitionCancelled(nullptr);
}
