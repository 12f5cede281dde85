#pragma once
// The bunker side of the upload set builder: pouring results.txt into the
// bunker, the check that the bunker can serve a target, and taking the chosen
// set out of it as the new results.txt.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/host.h"
#include "core/results/result_table.h"

namespace kalvimo {

// The bunker must hold at least this many results for a set to be built...
constexpr int32_t kMinBunkerCount = 20;
// ...and the target must not lie below the points of its last this many.
constexpr int32_t kLastEntriesChecked = 11;

inline constexpr const char* kNoDataMessage = "Keine Daten vorhanden (Daten einlesen?)";
inline constexpr const char* kTooLittleInBunkerMessage = "Zu wenig Daten im Bunker";

// What refuses the upload set builder before anything changes.
enum class UploadRefusal {
    None,
    NoData,     // neither results.txt nor the bunker holds a result (a plain message)
    BunkerFull, // the bunker cannot take all of results.txt (a plain message)
    BadTarget,  // the target lies below 0 or beyond the range of tenths (an error box)
};
struct UploadCheck {
    UploadRefusal refusal = UploadRefusal::None;
    std::string message;
};
// Checked in this order. A target text that is no number is not refused
// here: that is reported where the target is taken, after the pouring.
UploadCheck CheckBeforePouring(const ResultStore& store, std::string_view targetText);

// Whether the bunker's capacity takes all of results.txt.
bool TxtFitsIntoBunker(const ResultStore& store);
// The refusal when it does not, naming the capacity.
std::string BunkerFullMessage();

// Moves Txt.Table[1..Txt.Figures.Count] behind the bunker's entries (each results.txt
// entry is left empty), adds the figures to the bunker's and sets those of
// results.txt to 0. Throws, before anything changes, an Error of kind
// Capacity (BunkerFullMessage) when it does not fit and RangeError when the
// points sum would leave int32.
void PourTxtIntoBunker(ResultStore& store);

// Whether the bunker can serve target (tenths): at least kMinBunkerCount
// results, Bunker.Figures.Points not below target, and target not below the points of
// the last kLastEntriesChecked positions. The count test comes first.
bool BunkerHoldsEnoughFor(const ResultStore& store, int32_t target);

// Runs ChooseUploadSet over the bunker's points in table order and makes the
// chosen positions, in the order chosen, the new results.txt (Txt.Figures.Count,
// Txt.Figures.Points, Txt.Figures.Best). The bunker keeps exactly the entries not taken, ranked
// by points (progress through host), with its figures set to match. For a
// target the check above accepts.
void TakeUploadSet(ResultStore& store, int32_t target, Host* host);

} // namespace kalvimo
