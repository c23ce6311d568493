#pragma once

// How panel displays report an integer control id and a value to the editor.
class ValueChangedListener
{
public:
    virtual ~ValueChangedListener() = default;

    // Two callbacks that nothing calls; kept so that listeners can override them freely.
    virtual void beginEdit(int /*controlId*/) {}
    virtual void endEdit(int /*controlId*/) {}

    virtual void valueChanged(int /*controlId*/, float /*value*/) {}
};
