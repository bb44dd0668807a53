// The public header compiled alone, first in its file, as a front end includes it: it must
// hold what a front end calls and nothing of the reading's own. Built with the tests; a fault
// here is a failure to compile.

#include "tbx2glossary.hpp"

#include <type_traits>

using namespace tbx2glossary;

namespace {

// Complete<T> holds where T is defined, not only declared.
template <typename T, typename = void> struct Complete : std::false_type {};
template <typename T> struct Complete<T, std::void_t<decltype(sizeof(T))>> : std::true_type {};

// What a front end does with it: one conversion, and the words around it.
[[maybe_unused]] RunReport (*const convert)(const Conversion&, const FrontEnd&) = convertTermBase;
[[maybe_unused]] unsigned (*const threads)(std::uint64_t, unsigned) = readingThreads;
static_assert(Complete<RunReport>::value && Complete<FrontEnd>::value &&
              Complete<Conversion>::value && Complete<RowStore>::value &&
              Complete<TermEntry>::value && Complete<RowChoice>::value &&
              Complete<FileNames>::value && Complete<GlossaryContent>::value);

// The reading's outcome and the facts are worded inside the core: declared, never defined.
static_assert(!Complete<ReadOutcome>::value && !Complete<EntryFacts>::value);

} // namespace

// Names of the reading's own, declared here as something else in the core's namespace and in
// the namespace of its internals: where the public header lets one of them through, the two
// declarations clash.
namespace tbx2glossary {
using Position = int;
using failedAt = int;
using shownName = int;
using printable = int;
using wrongRoot = int;
using ChunkSizes = int;
using Reader = int;
using ReaderShare = int;
using ParsedInput = int;
using ReadSettings = int;
using ReadProbes = int;
using EntrySink = int;
using ByteSource = int;
using readTermBase = int;
using settingsFor = int;
using reportRun = int;
using RunResult = int;
using Ended = int;
using LikelyCause = int;
} // namespace tbx2glossary

namespace tbx2glossary::detail {
using Position = int;
using failedAt = int;
using shownName = int;
using printable = int;
using wrongRoot = int;
using ChunkSizes = int;
using Reader = int;
using ReaderShare = int;
using ParsedInput = int;
using ReadSettings = int;
using ReadProbes = int;
using EntrySink = int;
using ByteSource = int;
using readTermBase = int;
using settingsFor = int;
using reportRun = int;
using RunResult = int;
using Ended = int;
using LikelyCause = int;
} // namespace tbx2glossary::detail
