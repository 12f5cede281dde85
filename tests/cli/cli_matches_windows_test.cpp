// kalvimo-cli against the windows: the same generated files go through the
// main window's commands (offscreen) and through the built kalvimo-cli, and
// the files and figures they produce must be the same, byte for byte.
#include <filesystem>
#include <string>

#include "cli_run.h"
#include "tests/app/window_test_support.h"

namespace {

class CliMatchesWindowsTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        for (tk::CheckBox* box :
             {ControlsOf(Form1).CheckBox1, ControlsOf(Form1).CheckBox2, ControlsOf(Form1).CheckBox3})
            box->SetChecked(true);
        std::filesystem::create_directory(Cli(""));
    }

    // The folder where kalvimo-cli works on its own copies of the files.
    std::string Cli(const std::string& name) const { return Path("cli/" + name); }

    // Writes a generated file both for the windows and for kalvimo-cli.
    void Generate(const std::string& name, int64_t count, uint64_t seed, int64_t dups = 0)
    {
        WindowTest::Generate(name, count, seed, dups, 24);
        // Removed first: MinGW's copy_file fails on an existing file even
        // when told to overwrite it.
        std::filesystem::remove(Cli(name));
        std::filesystem::copy_file(Path(name), Cli(name));
    }

    clitest::Run Cli(const std::vector<std::string>& args)
    {
        const clitest::Run run = clitest::RunCli(Cli(""), args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        return run;
    }

    void ReadInWindow()
    {
        Read();
        ASSERT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    }
};

TEST_F(CliMatchesWindowsTest, StatsShowTheGridsFigures)
{
    Generate("results.dat", 3000, 11, 30);
    Generate("results.txt", 300, 12);
    Generate("bunker.rst", 2000, 13);
    ReadInWindow();
    const clitest::Run run = Cli({"stats", "results.dat", "results.txt", "bunker.rst"});
    std::string expected;
    const std::pair<const char*, std::array<tk::Label*, 3>> rows[] = {
        {"results.dat", {ControlsOf(Form1).Label9, ControlsOf(Form1).Label10, ControlsOf(Form1).Label11}},
        {"results.txt", {ControlsOf(Form1).Label13, ControlsOf(Form1).Label14, ControlsOf(Form1).Label15}},
        {"bunker.rst", {ControlsOf(Form1).Label17, ControlsOf(Form1).Label18, ControlsOf(Form1).Label19}},
    };
    for (const auto& [name, labels] : rows)
        expected += std::string(name) + "\t" + wt::Text(labels[0]) + "\t" + wt::Text(labels[1]) + "\t" +
                    wt::Text(labels[2]) + "\n";
    EXPECT_EQ(run.out, expected);
}

TEST_F(CliMatchesWindowsTest, RankWritesTheOrderOfTheSortCommands)
{
    struct Case {
        const char* by;
        tk::Button* Form1Controls::*sort;
        const char* file;
    };
    for (const Case& c : {Case{"points", &Form1Controls::Button5, "results.dat"},
                          Case{"percent", &Form1Controls::Button4, "results.dat"},
                          Case{"points", &Form1Controls::Button5, "bunker.rst"}}) {
        SCOPED_TRACE(std::string(c.by) + " " + c.file);
        Restart();
        for (tk::CheckBox* box :
             {ControlsOf(Form1).CheckBox1, ControlsOf(Form1).CheckBox2, ControlsOf(Form1).CheckBox3})
            box->SetChecked(true);
        std::filesystem::remove(Path("results.dat"));
        std::filesystem::remove(Path("bunker.rst"));
        Generate(c.file, 4000, 21, 40);
        ReadInWindow();
        Press(ControlsOf(Form1).*(c.sort));
        const bool dat = std::string(c.file) == "results.dat";
        const kalvimo::ResultStore& s = Store();
        const std::string window = dat ? wt::TableBytes(s.Dat.Table, s.Dat.Figures.Count)
                                       : wt::TableBytes(s.Bunker.Table, s.Bunker.Figures.Count);

        Cli({"rank", "--by", c.by, c.file, "-o", "ranked"});
        EXPECT_EQ(clitest::ReadFile(Cli("ranked")), window);
        // Written over the file it read.
        Cli({"rank", "--by", c.by, c.file, "-o", c.file});
        EXPECT_EQ(clitest::ReadFile(Cli(c.file)), window);
    }
}

// Round after round of "Löschen" until it is disabled: what is left, and
// results.dup, to which every round appended its results.
TEST_F(CliMatchesWindowsTest, DedupeDoesWhatLoeschenDoesRoundAfterRound)
{
    Generate("results.dat", 3000, 31, 640);
    ReadInWindow();
    Press(ControlsOf(Form1).Button5);
    std::string allDups;
    int rounds = 0;
    const int32_t before = Store().Dat.Figures.Count;
    while (ControlsOf(Form1).Button2->isEnabled()) {
        Press(ControlsOf(Form1).Button2);
        ASSERT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
        const std::string dups = clitest::ReadFile(Path("results.dup"));
        EXPECT_GT(dups.size(), allDups.size());
        EXPECT_EQ(dups.substr(0, allDups.size()), allDups);
        allDups = dups;
        ++rounds;
    }
    ASSERT_EQ(rounds, 3);
    const kalvimo::ResultStore& s = Store();
    ASSERT_EQ(s.DupCount, 0);

    const clitest::Run run = Cli({"dedupe", "results.dat", "-o", "results.dat", "--dups", "results.dup"});
    EXPECT_EQ(run.out, std::to_string(before - s.Dat.Figures.Count) + "\n");
    EXPECT_EQ(clitest::ReadFile(Cli("results.dat")), wt::TableBytes(s.Dat.Table, s.Dat.Figures.Count));
    EXPECT_EQ(clitest::ReadFile(Cli("results.dup")), allDups);
}

TEST_F(CliMatchesWindowsTest, Top1kWritesWhatTop1kSichernWrites)
{
    Generate("results.dat", 2500, 41, 10);
    ReadInWindow();
    Press(ControlsOf(Form1).Button7);
    ASSERT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
    Cli({"top1k", "results.dat", "-o", "top1k.dat"});
    EXPECT_EQ(clitest::ReadFile(Cli("top1k.dat")), clitest::ReadFile(Path("top1k.dat")));
    EXPECT_EQ(clitest::ReadFile(Cli("results.dat")), clitest::ReadFile(Path("results.dat"))); // only read
}

TEST_F(CliMatchesWindowsTest, UploadBuildsTheSetOfTheResultsTxtButton)
{
    // Both strategies; "1234.5" is typed as the field would take it.
    struct Case {
        const char* field;
        const char* argument;
    };
    for (const Case& c : {Case{"500", "500"}, Case{"1234,5", "1234.5"}, Case{"6000", "6000"}}) {
        SCOPED_TRACE(c.field);
        Restart();
        for (tk::CheckBox* box :
             {ControlsOf(Form1).CheckBox1, ControlsOf(Form1).CheckBox2, ControlsOf(Form1).CheckBox3})
            box->SetChecked(true);
        Generate("results.txt", 300, 51);
        Generate("bunker.rst", 6000, 52);
        ReadInWindow();
        Form1->SetTargetText(QString::fromUtf8(c.field));
        Press(ControlsOf(Form1).Btn_genResults);
        ASSERT_TRUE(boxes.entries.empty()) << wt::Describe(boxes);
        const kalvimo::ResultStore& s = Store();
        ASSERT_GT(s.Txt.Figures.Count, 0);

        const clitest::Run run =
            Cli({"upload", "--txt", "results.txt", "--bunker", "bunker.rst", "--target", c.argument});
        EXPECT_EQ(run.out, wt::Text(ControlsOf(Form1).Label13) + "\t" + wt::Text(ControlsOf(Form1).Label15) + "\n");
        EXPECT_EQ(clitest::ReadFile(Cli("results.txt")), wt::TableBytes(s.Txt.Table, s.Txt.Figures.Count));
        EXPECT_EQ(clitest::ReadFile(Cli("bunker.rst")), wt::TableBytes(s.Bunker.Table, s.Bunker.Figures.Count));
    }
}

} // namespace
