// upload: the upload set builder ("results.txt", BuildUploadSet) on a results.txt and a bunker file.
#include <cstdio>
#include <string>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/session.h"
#include "core/commands/upload_set.h"
#include "core/numbers/convert.h"
#include "core/upload/target.h"

using namespace kalvimo;

namespace cli {

namespace {

// The target as the target field would hold it: a typed "." is a comma there.
std::string TargetText(std::string text)
{
    for (char& c : text)
        if (c == '.')
            c = ',';
    if (!IsTargetFieldText(text))
        throw UsageError("--target erwartet Mpts wie im Zielfeld (Ziffern, höchstens ein Komma und eine Ziffer "
                         "dahinter), nicht '" +
                         text + "'");
    return text;
}

} // namespace

int Upload(int argc, char** argv, int first)
{
    const Args args = ParseArgs(argc, argv, first, {"--txt", "--bunker", "--target"});
    RefuseStandardStreams(args, "upload");
    if (!args.words.empty())
        throw UsageError("unerwartete Angabe '" + args.words[0] + "'");
    const std::string& txtPath = args.Required("--txt");
    const std::string& bunkerPath = args.Required("--bunker");
    const std::string target = TargetText(args.Required("--target"));
    if (SameFile(txtPath, bunkerPath))
        throw UsageError("TXTFILE und BUNKERFILE müssen verschiedene Dateien sein");

    Session session;
    session.LockFoldersOf({txtPath, bunkerPath});
    session.Load(bunkerPath, TableId::Bunker);
    session.Load(txtPath, TableId::Txt, true);
    UploadInputs inputs{target, true, {}, [&](UploadStep step) {
                            if (step == UploadStep::RankingBunker)
                                session.Host().Begin("Sortiere den Bunker");
                            else if (step == UploadStep::TakingSet)
                                session.Host().Begin("Nehme die results.txt aus dem Bunker");
                        }};
    const UploadOutcome outcome = BuildUploadSet(session.Store(), inputs, &session.Host());
    if (outcome.refusal)
        throw Failure(outcome.refusal->text);
    session.Save({TableFileItem(txtPath, session.Table(TableId::Txt), &session.Host()),
                  TableFileItem(bunkerPath, session.Table(TableId::Bunker), &session.Host())});
    std::printf("%s\t%s\n", IntToStr(outcome.uploadSet.Count).c_str(), FormatTenths(outcome.uploadSet.Points).c_str());
    return 0;
}

} // namespace cli
