// upload: the upload set builder ("results.txt") on a results.txt and a bunker file.
#include <cstdio>
#include <string>

#include "cli/args.h"
#include "cli/commands.h"
#include "core/errors.h"
#include "core/numbers/convert.h"
#include "core/ranking/rank_table.h"
#include "core/results/writer.h"
#include "cli/session.h"
#include "core/upload/bunker.h"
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
    ResultStore& s = session.Store();
    session.Load(bunkerPath, TableKind::Bunker);
    session.Load(txtPath, TableKind::Txt, true);
    const UploadCheck check = CheckBeforePouring(s, target);
    if (check.refusal != UploadRefusal::None)
        throw Failure(check.message);

    PourTxtIntoBunker(s);
    session.Host().Begin("Sortiere den Bunker");
    RankTable(s, s.BunkerTable, s.BunkerCount, SortKey::Points, &session.Host());
    const int32_t tenths = ParseTarget(target);
    if (!BunkerHoldsEnoughFor(s, tenths))
        throw Failure(kTooLittleInBunkerMessage);
    session.Host().Begin("Nehme die results.txt aus dem Bunker");
    TakeUploadSet(s, tenths, &session.Host());

    Host* host = &session.Host();
    session.Save({{txtPath, [&](ByteSink& sink) { WriteResults(s.TxtTable, s.TxtCount, sink, host); }},
                  {bunkerPath, [&](ByteSink& sink) { WriteResults(s.BunkerTable, s.BunkerCount, sink, host); }}});
    std::printf("%s\t%s\n", IntToStr(s.TxtCount).c_str(), FormatTenths(s.TxtPoints).c_str());
    return 0;
}

} // namespace cli
