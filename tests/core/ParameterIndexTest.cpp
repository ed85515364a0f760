/*
 * Guards the link between the index enums and the parameter tables, which code relies on when it
 * uses an enumerator as a row number. A hand-written list pairs each enumerator with the id its
 * row must carry, and the test looks every pair up in the table for that kind. Equal counts plus
 * matching, distinct ids mean that each row is claimed exactly once. Adding, removing or moving a
 * row therefore calls for the same change in the enum and in this list.
 */
#include "core/ParameterTables.h"
#include "plugins/dynamics/compressor/CompressorParameters.h"
#include "plugins/dynamics/deesser/DeEsserParameters.h"
#include "plugins/dynamics/gate/GateParameters.h"
#include "plugins/dynamics/limiter/LimiterParameters.h"
#include "plugins/effects/delay/DelayParameters.h"
#include "plugins/effects/reverb/ReverbParameters.h"
#include "plugins/effects/saturation/SaturationParameters.h"
#include "plugins/effects/width/WidthParameters.h"
#include "plugins/eq/EQParameters.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace
{
// Pairs a row number with the id expected in that row. The id is only a view, which is fine here
// because the entries are built from string literals that live as long as the program.
struct IndexedId
{
    std::size_t index;
    std::string_view id;
};

// Holds the expected pairs for one kind. The number of entries is itself checked, so a row left
// out of the list fails the test rather than going unnoticed.
struct KindIndices
{
    PluginKind kind;
    std::vector<IndexedId> entries;
};

// Turns an enumerator of whichever enum type into a plain index, so enums of different types can
// share one list. The conversion is explicit because scoped enums do not convert by themselves. A
// negative enumerator would become a huge index and be stopped by the range check in the test.
template <typename Enum>
IndexedId entry (Enum value, std::string_view id)
{
    return { static_cast<std::size_t> (value), id };
}

// Every entry of every module's index enum, with the id of the row it must point at.
std::vector<KindIndices> allIndices()
{
    using EQ = EQParameter;
    using Co = CompressorParameter;
    using Ga = GateParameter;
    using De = DeEsserParameter;
    using Li = LimiterParameter;
    using Rv = ReverbParameter;
    using Dl = DelayParameter;
    using Sa = SaturationParameter;
    using Wd = WidthParameter;

    // The order within a list does not matter, since each entry is looked up by its own index;
    // only the pairing and the count do. The EQ list, for example, has 35 entries: 16 up to "out",
    // six for each of d1, d2 and d3, and "key". PluginKind::meter is not listed, so its table is
    // not checked here.
    return {
        { PluginKind::eq,
          { entry (EQ::hp, "hp"), entry (EQ::lsf, "lsf"), entry (EQ::lsg, "lsg"),
            entry (EQ::b1f, "b1f"), entry (EQ::b1g, "b1g"), entry (EQ::b1q, "b1q"),
            entry (EQ::b2f, "b2f"), entry (EQ::b2g, "b2g"), entry (EQ::b2q, "b2q"),
            entry (EQ::b3f, "b3f"), entry (EQ::b3g, "b3g"), entry (EQ::b3q, "b3q"),
            entry (EQ::hsf, "hsf"), entry (EQ::hsg, "hsg"), entry (EQ::lp, "lp"), entry (EQ::out, "out"),
            entry (EQ::d1on, "d1on"), entry (EQ::d1th, "d1th"), entry (EQ::d1ratio, "d1ratio"),
            entry (EQ::d1range, "d1range"), entry (EQ::d1attack, "d1attack"), entry (EQ::d1release, "d1release"),
            entry (EQ::d2on, "d2on"), entry (EQ::d2th, "d2th"), entry (EQ::d2ratio, "d2ratio"),
            entry (EQ::d2range, "d2range"), entry (EQ::d2attack, "d2attack"), entry (EQ::d2release, "d2release"),
            entry (EQ::d3on, "d3on"), entry (EQ::d3th, "d3th"), entry (EQ::d3ratio, "d3ratio"),
            entry (EQ::d3range, "d3range"), entry (EQ::d3attack, "d3attack"), entry (EQ::d3release, "d3release"),
            entry (EQ::key, "key") } },
        { PluginKind::compressor,
          { entry (Co::threshold, "threshold"), entry (Co::ratio, "ratio"), entry (Co::attack, "attack"),
            entry (Co::release, "release"), entry (Co::knee, "knee"), entry (Co::makeup, "makeup"),
            entry (Co::mix, "mix"), entry (Co::hpf, "hpf"), entry (Co::link, "link"), entry (Co::external, "external") } },
        { PluginKind::gate,
          { entry (Ga::threshold, "threshold"), entry (Ga::range, "range"), entry (Ga::ratio, "ratio"),
            entry (Ga::attack, "attack"), entry (Ga::hold, "hold"), entry (Ga::release, "release"),
            entry (Ga::hysteresis, "hysteresis"), entry (Ga::hpf, "hpf"), entry (Ga::link, "link"),
            entry (Ga::external, "external") } },
        { PluginKind::deEsser,
          { entry (De::freq, "freq"), entry (De::q, "q"), entry (De::threshold, "threshold"), entry (De::ratio, "ratio"),
            entry (De::range, "range"), entry (De::attack, "attack"), entry (De::release, "release"),
            entry (De::detect, "detect"), entry (De::shape, "shape") } },
        { PluginKind::limiter,
          { entry (Li::input, "input"), entry (Li::ceiling, "ceiling"), entry (Li::release, "release"),
            entry (Li::truepeak, "truepeak") } },
        { PluginKind::reverb,
          { entry (Rv::type, "type"), entry (Rv::predelay, "predelay"), entry (Rv::decay, "decay"),
            entry (Rv::damping, "damping"), entry (Rv::lowcut, "lowcut"), entry (Rv::highcut, "highcut"),
            entry (Rv::width, "width"), entry (Rv::mix, "mix") } },
        { PluginKind::delay,
          { entry (Dl::time, "time"), entry (Dl::note, "note"), entry (Dl::feedback, "feedback"), entry (Dl::mode, "mode"),
            entry (Dl::lowcut, "lowcut"), entry (Dl::highcut, "highcut"), entry (Dl::drive, "drive"),
            entry (Dl::wobble, "wobble"), entry (Dl::mix, "mix"), entry (Dl::rtime, "rtime") } },
        { PluginKind::saturation,
          { entry (Sa::mode, "mode"), entry (Sa::drive, "drive"), entry (Sa::tone, "tone"), entry (Sa::mix, "mix"),
            entry (Sa::out, "out"), entry (Sa::autogain, "autogain") } },
        { PluginKind::width,
          { entry (Wd::width, "width"), entry (Wd::doubler, "doubler"), entry (Wd::dbltime, "dbltime"),
            entry (Wd::detune, "detune"), entry (Wd::mono, "mono"), entry (Wd::out, "out") } },
    };
}
} // namespace

TEST (ParameterIndices, EveryEnumEntryNamesTheRowItIndexesAndEveryRowHasOne)
{
    for (const auto& kind : allIndices())
    {
        const auto& table = parameterTable (kind.kind);
        SCOPED_TRACE (kindInfo (kind.kind).name);
        // Catches a row added without an entry: a limiter table of five rows would not match the
        // four entries here. An ASSERT leaves the whole test, so later kinds are not examined
        // after such a failure.
        ASSERT_EQ (kind.entries.size(), table.size());

        for (const auto& [index, id] : kind.entries)
        {
            // Must come before the lookup below, which would otherwise read past the end of the
            // table.
            ASSERT_LT (index, table.size()) << id;
            // Catches reordering, which the count cannot see: with two rows swapped the sizes
            // still agree, but both ids differ.
            EXPECT_EQ (table[index].id, id);
        }
    }
}
