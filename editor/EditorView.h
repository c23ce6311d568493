#pragma once

// Which edit view fills the panel's centre (the processor keeps it as "PatternKnob").
// -1, reached only from a stored state, shows the pitch roll with the scope over it.
enum EditorView : int
{
    kViewPitchRoll = -1,
    kViewClassic = 0,
    kViewPattern = 1,
    kViewAnalyzer = 2,
    kViewRandomizer = 3,
    kViewSetup = 4
};
