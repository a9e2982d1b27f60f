#pragma once
// The entity keeps its geometry in doubles and cuts it to whole pixels towards zero, the way every drawing and
// hit-testing step of it expects.

inline int Truncate(double value)
{
    return static_cast<int>(value);
}
