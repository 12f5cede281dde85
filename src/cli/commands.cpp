#include "cli/commands.h"

namespace cli {

namespace {

const Command kCommands[] = {
    {"stats", "stats FILE... [--format text|tsv|json]",
     "Zeigt für jede Datei eine Zeile: den Namen wie angegeben, die Zahl der Results, das beste Muon-%\n"
     "und die Summe der Punkte (Mpts), durch Tabulatoren getrennt, in der Form der Fenster; auch\n"
     "für eine Datei mit mehr Results, als die Tabelle des Fensters fasst (eine Zeile sagt es).\n"
     "--format tsv zeigt dasselbe mit Dezimalpunkt und einer Kopfzeile (file, results, best, points),\n"
     "--format json als JSON-Liste von Objekten mit diesen Namen, für andere Programme.\n",
     Stats},
    {"rank", "rank --by percent|points FILE -o OUT",
     "Sortiert die Results von FILE absteigend nach Muon-% (percent) oder nach Punkten (points),\n"
     "genau wie \"Sortieren\", und schreibt sie nach OUT. OUT darf FILE selbst sein.\n",
     Rank},
    {"dedupe", "dedupe FILE -o OUT --dups DUPFILE",
     "Sortiert nach Punkten und entfernt alle Dups wie \"Löschen\", Runde um Runde zu höchstens 250\n"
     "mit neuer Suche vor jeder Runde, bis keines mehr übrig ist. Schreibt die übrigen Results nach\n"
     "OUT und hängt alle entfernten, in der Reihenfolge des Entfernens, an DUPFILE an; zeigt ihre\n"
     "Zahl. Ohne entfernte Results bleibt ein vorhandenes DUPFILE unverändert.\n",
     Dedupe},
    {"top1k", "top1k FILE -o OUT",
     "Schreibt die ersten 1000 Results von FILE nach Muon-% sortiert nach OUT, wie \"Top1k sichern\".\n", Top1k},
    {"upload", "upload --txt TXTFILE --bunker BUNKERFILE --target MPTS",
     "Wie der Knopf \"results.txt\" mit angekreuztem bunker.rst: schüttet TXTFILE in den Bunker,\n"
     "sortiert ihn nach Punkten und nimmt die Results für das Ziel MPTS heraus (Ziffern, höchstens\n"
     "ein Komma und eine Ziffer dahinter, z. B. 5000 oder 4999,5). Schreibt beide Dateien gemeinsam\n"
     "neu und zeigt Zahl und Punkte der neuen results.txt. Fehlt TXTFILE, gilt sie als leer.\n",
     Upload},
    {"merge", "merge [--into DIR] [--dry-run] DIR... | merge -o OUT [--dry-run] FILE...",
     "Führt die Results mehrerer Rechner zusammen, für results.dat, results.txt und bunker.rst\n"
     "je für sich: hängt an die Datei im Ordner --into (ohne: der Arbeitsordner) aus der\n"
     "gleichnamigen Datei jedes DIR, in der angegebenen Reihenfolge, jedes Result an, das dort noch\n"
     "nicht steht (dieselbe Designzeile und dieselbe Punktezeile, die Zeilenenden außer Acht). Ein\n"
     "DIR ohne die Datei wird für sie übergangen, eine in --into fehlende Datei angelegt. Schreibt\n"
     "alle geänderten Dateien gemeinsam neu und zeigt je Datei den Namen, die hinzugefügten und die\n"
     "schon vorhandenen Results, durch Tabulatoren getrennt. Mit -o bekommt OUT die Results der\n"
     "ersten FILE und dann die neuen der übrigen; alle sind von derselben Art wie OUT, OUT darf eine\n"
     "von ihnen sein, und die Zeilen nennen jede FILE. --dry-run zeigt dasselbe und schreibt nichts.\n",
     Merge},
    {"list", "list FILE [--by percent|points] [--top N] [--format text|csv|tsv|json]",
     "Zeigt die Results von FILE, eines je Zeile: die Stelle in der Datei, Muon-%, Punkte (Mpts) und\n"
     "die Designzeile. Ohne --by in der Reihenfolge der Datei, mit --by so geordnet, wie \"rank\" sie\n"
     "ordnet; --top N zeigt nur die ersten N. text (ohne --format) zeigt die Form der Fenster, durch\n"
     "Tabulatoren getrennt; csv (Kommas, Anführungszeichen nach RFC 4180), tsv und json zeigen\n"
     "Dezimalpunkte und eine Kopfzeile (position, percent, points, design) für andere Programme.\n"
     "Die Datei bleibt, wie sie ist.\n",
     List},
    {"history", "history FILE [--format csv|json]",
     "Zeigt den Verlauf von FILE für ein Diagramm: für jedes Result in der Reihenfolge der Datei\n"
     "(der Reihenfolge, in der sie entstanden) die Stelle, Muon-%, Punkte (Mpts) und das bis dahin\n"
     "beste Muon-%, als CSV mit Kopfzeile (position, percent, points, best; ohne --format) oder als\n"
     "JSON, mit Dezimalpunkten. Die Datei bleibt, wie sie ist.\n",
     History},
};

} // namespace

std::span<const Command> Commands() { return kCommands; }

} // namespace cli
