// Whether the processor's string move is its fastest copy of a long run.
#ifndef QUILLON_CPU_STRING_MOVES_H
#define QUILLON_CPU_STRING_MOVES_H

namespace quillon {

// CPUID's enhanced REP MOVSB flag (leaf 7, EBX bit 9): a processor that sets
// it moves whole cache lines per step of `rep movsb` rather than a byte or a
// word, so that on long runs the instruction outruns any vector loop. The
// compiler's runtime does not gather this flag, so it is asked here; under a
// hypervisor every CPUID traps to it, so this is for the library's
// initialiser alone, never for a call. False wherever it cannot be asked.
bool fastStringMovesOfThisProcessor();

}  // namespace quillon

#endif  // QUILLON_CPU_STRING_MOVES_H
