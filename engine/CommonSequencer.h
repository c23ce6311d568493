#pragma once

// Base of the voice. It keeps a pitch-class table and three small values that
// nothing in the product reads any more; they stay for layout compatibility.
class CommonSequencer
{
public:
    CommonSequencer();
    virtual ~CommonSequencer();

    CommonSequencer(const CommonSequencer&) = delete;
    CommonSequencer& operator=(const CommonSequencer&) = delete;

    virtual int getValueA() const { return valueA; }
    virtual int getValueB() const { return valueB; }
    virtual int getValueC() const { return valueC; }

protected:
    static constexpr int kPitchClassTableSize = 12000;
    int* pitchClassTable = nullptr;   // entry i = i mod 12
    int valueA = 0;
    int valueB = 3;
    int valueC = 0;
};
