// Fuzzes the circuit description reader: any description it accepts must
// hold what the generator relies on.
#include <cassert>
#include <cmath>

#include "fuzzsupport.h"
#include "race/circuitdescription.h"

// Each input is written to a scratch file and read once; every assert below states a property that
// a description accepted by the reader must satisfy.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::quietLog();
    CircuitDescription circuit;
    std::string problem;
    if (!circuit.read(fuzz::scratchFile(".circuit", data, size), problem))
    {
        // A refusal must always come with a reason.
        assert(!problem.empty());
        return 0;
    }
    assert(!circuit.name.empty() && circuit.centreLine.size() >= 4);
    assert(circuit.gates.size() == static_cast<size_t>(CircuitDescription::GATE_COUNT));
    assert(!circuit.pickups.empty());
    // Gates and pickups must be fractions in [0, 1) in strictly rising order. For example, 0.1,
    // 0.4, 0.9 passes, while 0.4, 0.4 or 0.9, 1.0 fails.
    for (const std::vector<float>* places : {&circuit.gates, &circuit.pickups})
        for (size_t k = 0; k < places->size(); ++k)
            assert((*places)[k] >= 0 && (*places)[k] < 1 && (k == 0 || (*places)[k] > (*places)[k - 1]));
    for (const CircuitDescription::ControlPoint& p : circuit.centreLine)
        assert(std::isfinite(p.x) && std::isfinite(p.z) && std::isfinite(p.height) && std::isfinite(p.bank));
    // A NaN or infinite component of the sun direction makes its length non-finite, so this one
    // check covers all three components.
    assert(circuit.roadWidth > 0 && std::isfinite(circuit.sunDirection.length()));
    return 0;
}
