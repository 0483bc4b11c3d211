/*
 * Saves every Tuning value on construction and writes each one back on destruction, undoing any
 * changes made in between.
 */
#include "race/tuningscope.h"

TuningScope::TuningScope()
{
    for (int i = 0; i < Tuning::COUNT; ++i)
        kept[i] = Tuning::get(static_cast<Tuning::Id>(i));
}

TuningScope::~TuningScope()
{
    for (int i = 0; i < Tuning::COUNT; ++i)
        Tuning::setValue(static_cast<Tuning::Id>(i), kept[i]);
}
