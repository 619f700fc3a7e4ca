// The start's command line: server switches only as whole arguments, anything else one
// document path, nothing a new document.
#include "platform/StartupCommandLine.h"

#include <gtest/gtest.h>

using namespace platform;
using Action = StartupCommandLine::Action;

TEST(StartupCommandLine, Table)
{
    struct Case {
        QStringList arguments;
        Action action;
        QString text; // the document path or the switch
    };
    const Case cases[] = {
        {{}, Action::NewDocument, {}},
        {{""}, Action::NewDocument, {}},
        {{"  ", ""}, Action::NewDocument, {}},
        {{"\"\""}, Action::NewDocument, {}},
        {{"run.qln"}, Action::OpenDocument, "run.qln"},
        {{"/data/my run.qln"}, Action::OpenDocument, "/data/my run.qln"},
        {{"/data/my", "run.qln"}, Action::OpenDocument, "/data/my run.qln"},
        {{"\"/data/my run.qln\""}, Action::OpenDocument, "/data/my run.qln"},
        {{"\"/data/my", "run.qln\""}, Action::OpenDocument, "/data/my run.qln"},
        {{"\"run.qln"}, Action::OpenDocument, "\"run.qln"},
        {{"a "}, Action::OpenDocument, "a "},
        {{"-Embedding"}, Action::ServerOnly, "Embedding"},
        {{"/Embedding"}, Action::ServerOnly, "Embedding"},
        {{"-EMBEDDING"}, Action::ServerOnly, "Embedding"},
        {{"/automation"}, Action::ServerOnly, "Automation"},
        {{"run.qln", "-Automation"}, Action::ServerOnly, "Automation"},
        // Only a whole argument is a switch: paths that merely hold the word are paths.
        {{"-Embeddings"}, Action::OpenDocument, "-Embeddings"},
        {{"--Embedding"}, Action::OpenDocument, "--Embedding"},
        {{"Embedding"}, Action::OpenDocument, "Embedding"},
        {{"/data/-Embedding.qln"}, Action::OpenDocument, "/data/-Embedding.qln"},
        {{"/data/x/Automation"}, Action::OpenDocument, "/data/x/Automation"},
        {{"my", "-Embedding", "file"}, Action::ServerOnly, "Embedding"},
        {{"\"-Embedding\""}, Action::OpenDocument, "-Embedding"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char('|')).toStdString());
        const StartupCommandLine parsed = StartupCommandLine::Parse(c.arguments);
        EXPECT_EQ(parsed.action, c.action);
        EXPECT_EQ(c.action == Action::ServerOnly ? parsed.serverSwitch : parsed.documentPath, c.text);
        EXPECT_TRUE(c.action == Action::ServerOnly ? parsed.documentPath.isEmpty() : parsed.serverSwitch.isEmpty());
    }
}

TEST(StartupCommandLine, PathsResolveAgainstTheStartingFolder)
{
    const auto resolved = [](const char* path, const char* folder) {
        return StartupCommandLine::Parse({QString::fromUtf8(path)}).ResolvedPath(QString::fromUtf8(folder));
    };
    EXPECT_EQ(resolved("run.qln", "/home/u"), QStringLiteral("/home/u/run.qln"));
    EXPECT_EQ(resolved("../x y.qln", "/home/u/d"), QStringLiteral("/home/u/x y.qln"));
    EXPECT_EQ(resolved("/data/run.qln", "/home/u"), QStringLiteral("/data/run.qln"));
    EXPECT_EQ(resolved("run.qln", ""), QStringLiteral("run.qln"));
    EXPECT_EQ(StartupCommandLine::Parse({}).ResolvedPath(QStringLiteral("/home/u")), QString());
}
