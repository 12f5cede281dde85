// One file written safely: complete new bytes, or the old file byte for
// byte and no temporary file, with a German message naming the file.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "core/errors.h"
#include "core/platform/platform.h"
#include "result_file_helpers.h"
#include "core/storage/background_flush.h"
#include "core/storage/safe_write.h"
#include "core/storage/temp_file.h"
#include "storage_helpers.h"

namespace kalvimo {
namespace {

using testing::FailStep;
using testing::ReadAll;
using testing::TempDir;

void Produce(ByteSink& sink, const std::string& bytes)
{
    // Two blocks, so that a failure can come after the first.
    sink.Write(bytes.data(), bytes.size() / 2);
    sink.Write(bytes.data() + bytes.size() / 2, bytes.size() - bytes.size() / 2);
}

TEST(WriteFileSafely, ReplacesTheFileWholeAndKeepsItsPermissions)
{
    TempDir dir;
    const std::string path = dir.Write("results.dat", "old\r\n");
    std::filesystem::permissions(path, std::filesystem::perms(0640));
#if defined(_WIN32)
    // Windows keeps only the read-only attribute in the permission bits (and
    // a read-only file is not replaced): they stay as they were.
    const unsigned kept = platform::StatusOf(path).mode;
#else
    const unsigned kept = 0640u;
#endif
    WriteFileSafely(path, [](ByteSink& s) { Produce(s, "new a\r\nnew b\r\n"); });
    EXPECT_EQ(ReadAll(path), "new a\r\nnew b\r\n");
    EXPECT_EQ(platform::StatusOf(path).mode, kept);
    EXPECT_EQ(testing::Listing(dir.Root()), "results.dat");

    // A new file, and a symbolic link whose target is written.
    WriteFileSafely(dir.Path("top1k.dat"), [](ByteSink& s) { Produce(s, "x\r\n"); });
    EXPECT_EQ(ReadAll(dir.Path("top1k.dat")), "x\r\n");
#if !defined(_WIN32) // the C++ library on Windows makes no symbolic links
    std::filesystem::create_symlink("results.dat", dir.Path("link.dat"));
    WriteFileSafely(dir.Path("link.dat"), [](ByteSink& s) { Produce(s, "via link\r\n"); });
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("link.dat")));
    EXPECT_EQ(ReadAll(path), "via link\r\n");
#endif
}

TEST(WriteFileSafely, AnyFailureLeavesTheOldFileAndNoTemporary)
{
    struct Case {
        const char* name;
        std::optional<WriteStep> step; // injected failure, or a real one set up below
        int error;
        const char* systemText;
    };
    const Case cases[] = {
        {"cannot create the temporary", WriteStep::Create, EACCES, "Keine Berechtigung"},
        {"disk full part-way", WriteStep::Write, ENOSPC, "Kein Speicherplatz mehr auf dem Gerät"},
        {"flush fails", WriteStep::Sync, EIO, "Eingabe-/Ausgabefehler"},
        {"close fails", WriteStep::Close, EDQUOT, "Speicherplatzkontingent"},
        {"rename fails", WriteStep::Rename, EROFS, "Das Dateisystem ist nur lesbar"},
        {"the producer fails", std::nullopt, 0, "Datei 'x' kann nicht geschrieben werden"},
        {"a folder stands at the target", std::nullopt, EISDIR, "Ist ein Verzeichnis"},
        {"the folder is missing", std::nullopt, ENOENT, "Datei oder Verzeichnis nicht gefunden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string path = dir.Write("results.txt", "old bytes\r\n");
        const std::string name = c.name;
        if (name == "a folder stands at the target")
            path = (std::filesystem::create_directory(dir.Path("bunker.rst")), dir.Path("bunker.rst"));
        if (name == "the folder is missing")
            path = dir.Path("missing/results.txt");
        const std::string listing = testing::Listing(dir.Root());
        std::string message;
        {
            std::optional<FailStep> fail;
            if (c.step)
                fail.emplace(*c.step, "", c.error);
            try {
                WriteFileSafely(path, [&](ByteSink& s) {
                    Produce(s, "new bytes that are longer\r\n");
                    if (name == "the producer fails")
                        throw IoError("Datei 'x' kann nicht geschrieben werden");
                });
            } catch (const IoError& e) {
                message = e.what();
            }
        }
        EXPECT_NE(message.find(c.systemText), std::string::npos) << message;
        if (name != "the producer fails") {
            EXPECT_EQ(message.rfind("Datei '" + path + "' kann nicht geschrieben werden: ", 0), 0u) << message;
        }
        EXPECT_EQ(ReadAll(dir.Path("results.txt")), "old bytes\r\n");
        EXPECT_EQ(testing::Listing(dir.Root()), listing);
    }
}

TEST(SystemErrorText, GermanForCommonErrorsAndANumberOtherwise)
{
    const std::pair<int, const char*> cases[] = {
        {ENOSPC, "Kein Speicherplatz mehr auf dem Gerät"},
        {EACCES, "Keine Berechtigung"},
        {EPERM, "Die Operation ist nicht erlaubt"},
        {ENOENT, "Datei oder Verzeichnis nicht gefunden"},
        {EISDIR, "Ist ein Verzeichnis"},
        {ENOTDIR, "Ist kein Verzeichnis"},
        {EFBIG, "Datei zu groß"},
        {ENAMETOOLONG, "Dateiname zu lang"},
        {EMFILE, "Zu viele offene Dateien"},
        {4242, "Systemfehler 4242"},
    };
    for (const auto& [error, text] : cases)
        EXPECT_EQ(platform::SystemErrorText(error), text) << error;
}

TEST(TemporaryNames, OnlyTheWritersOwnNamesCount)
{
    EXPECT_TRUE(storage::IsTemporaryName(".results.txt.kalvimo-aZ09xy"));
    EXPECT_TRUE(storage::IsTemporaryName(".bunker.rst.kalvimo-ABCDEF"));
    for (const char* other : {"results.txt", ".results.txt.kalvimo-abc", "results.txt.kalvimo-abcdef",
                              ".results.txt.kalvimo-abc-ef", ".kalvimo-abcdef"})
        EXPECT_FALSE(storage::IsTemporaryName(other)) << other;
}

// A file large enough to be flushed in the background while it is written
// comes out whole, and a flush that fails there is reported, not lost.
TEST(WriteFileSafely, ALargeFileFlushedWhileItIsWrittenComesOutWhole)
{
    TempDir dir;
    const std::string path = dir.Write("results.dat", "old\r\n");
    std::string block(1 << 20, 'x');
    for (size_t k = 0; k < block.size(); k += 4096)
        block[k] = static_cast<char>('a' + k / 4096 % 26);
    constexpr int kBlocks = 40; // more than two flush stretches
    WriteFileSafely(path, [&](ByteSink& s) {
        for (int k = 0; k < kBlocks; ++k)
            s.Write(block.data(), block.size());
    });
    const std::string written = ReadAll(path);
    ASSERT_EQ(written.size(), block.size() * kBlocks);
    for (int k = 0; k < kBlocks; ++k)
        ASSERT_EQ(written.compare(block.size() * static_cast<size_t>(k), block.size(), block), 0) << k;
    EXPECT_EQ(testing::Listing(dir.Root()), "results.dat");

    storage::BackgroundFlush broken(platform::kNoFile);
    broken.Request();
    EXPECT_EQ(broken.Stop(), EBADF);
    storage::BackgroundFlush idle(platform::kNoFile);
    EXPECT_EQ(idle.Stop(), 0);
}

} // namespace
} // namespace kalvimo
