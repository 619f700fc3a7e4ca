// An automation acquisition asked for while a document's Start waits for the mapping
// program (which runs the window's events, so the scheduler's request is served there)
// is refused as while a run goes on: the board serves one run at a time.
#include "AutomationRunFixture.h"

TEST_F(AutomationRunTest, NoTemplateStartsWhileADocumentsStartIsOnItsWay)
{
    CAutomationEventAcquisition event(templatePath);
    app->m_bStartingAcquisition = true;
    EXPECT_EQ(event.StartTemplateAcquisition(), 0);
    EXPECT_EQ(OpenDocument(templatePath), nullptr);
    EXPECT_FALSE(app->m_bAcquiring);

    // Once the Start has ended, the template's run starts.
    app->m_bStartingAcquisition = false;
    EXPECT_EQ(event.StartTemplateAcquisition(), 1);
    EXPECT_TRUE(app->m_bAcquiring);
    ASSERT_NE(OpenDocument(templatePath), nullptr);
}
