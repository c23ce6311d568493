#pragma once

#include "Synth303.h"

// The default engine written as one plain loop over the samples, every stage in
// the order it is listed, without the chunking of Synth303::renderSingleRate.
// Tests render the same voice both ways and compare every sample and probe.
class Engine2Reference : public Synth303
{
public:
    void renderPlain(float* out, int count);
};
