// Element Table > Auger... from the main window's menu: the element table dialog runs,
// and afterwards every open document tells its views that the table changed.
#include "DocumentFixture.h"

#include "acquisition/ElementTable.h"
#include "app/CommandIds.h"
#include "app/QuillonDoc.h"
#include "app/UpdateHints.h"
#include "dialogs/DlgAESElementSelect.h"
#include "dialogs/ElementListBox.h"
#include "platform/CommandRouting.h"
#include "support/FileBytes.h"
#include "support/ModalAnswerer.h"

#include <QDir>
#include <QPushButton>

namespace doctest {
namespace {

// Writes a one-line Auger element table into the element-table folder, then starts the
// application.
class ElementTableCommandTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        CElementTable::GetFolderPath(folder);
        ASSERT_TRUE(QDir().mkpath(folder));
        // The line is tab-separated with a CRLF ending; the dialog shows only part of it: name,
        // the first four numbers and 0.22, giving "Cu1\t920\t918\t900\t940\t0.22\t".
        ASSERT_TRUE(testsupport::WriteFileBytes(folder + "elem_aes.tbl",
                                                "Cu1\t920\t918\t900\t940\t880\t960\t1\t5\t0.22\t-\t-\t-\r\n"));
        Start();
    }
    void TearDown() override
    {
        // The views belong to the fixture, so each is detached from the document it was added to
        // before the application is torn down.
        for (size_t i = 0; i < views.size(); ++i)
            Document(i)->RemoveView(views[i].get());
        DocumentTest::TearDown();
        QDir(folder).removeRecursively();
    }
    // Opens the menu as a user does and finds the action by command id; without one it records a
    // failure and returns a static spare action so the caller can still use the pointer.
    QAction* AugerCommand()
    {
        QMenu* menu = OpenMenu(*app->GetMainFrame(), QStringLiteral("Element Table"));
        EXPECT_NE(menu, nullptr);
        if (menu)
            for (QAction* action : menu->actions())
                if (platform::CCommandRouter::CommandId(action) == ID_ELEMENT_TABLE_AUGER)
                    return action;
        ADD_FAILURE() << "no Auger... in the Element Table menu";
        static QAction none;
        return &none;
    }

    QString folder;
    std::vector<std::unique_ptr<RecordingView>> views;
};

} // namespace

TEST_F(ElementTableCommandTest, EditAugerElementsRunsTheDialogAndEveryDocumentHearsOfTheChange)
{
    NewDocument();
    ASSERT_EQ(app->GetDocTemplate()->GetDocuments().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        views.push_back(std::make_unique<RecordingView>());
        Document(i)->AddView(views.back().get());
    }
    // Cancel and OK alike must leave every view with exactly one table-changed hint; the hints are
    // cleared first so each pass counts only its own.
    for (const char* button : {"IDCANCEL", "IDOK"}) {
        SCOPED_TRACE(button);
        for (auto& view : views)
            view->hints.clear();
        QStringList lines;
        testsupport::ModalAnswerer<CDlgAESElementSelect> answerer([&](CDlgAESElementSelect& dialog) {
            for (int i = 0; i < dialog.List()->count(); ++i)
                lines << dialog.List()->item(i)->text();
            dialog.findChild<QPushButton*>(QLatin1String(button))->click();
        });
        QAction* command = AugerCommand();
        ASSERT_TRUE(command->isEnabled());
        command->trigger();
        EXPECT_EQ(answerer.answered, 1);
        EXPECT_EQ(lines, QStringList({"Cu1\t920\t918\t900\t940\t0.22\t"}));
        for (auto& view : views)
            EXPECT_EQ(view->hints, std::vector<long>({HINT_ELEMENT_TABLE_CHANGED}));
    }
}

} // namespace doctest
