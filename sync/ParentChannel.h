#pragma once
// A round run for the window that started the sync program
// (--report-to-parent): its progress, its day writes and its end go to the
// window as the messages of shellrules/SyncWire.h on standard output, and the
// window's answers come back on standard input. The window holds the day it
// shows in memory and writes the days itself, so that its user's changes and
// the round's writes never cross.

#include "shellrules/SyncWire.h"
#include "sync/SyncRound.h"

#include <cstdio>
#include <istream>

class ParentChannel {
public:
    // Messages go to `out`, answers come from `in`.
    ParentChannel(std::FILE* out, std::istream& in) : m_out(out), m_in(in) {}

    void progress(int done, int total);
    // Hands `days` to the window and waits for its answers; a window that
    // answers nothing (gone, or a broken answer) leaves the days unwritten.
    std::vector<DaySwapResult> swap(const std::vector<DaySwap>& days);
    void finish(const SyncRoundEnd& end);

private:
    void send(const QByteArray& bytes);

    std::FILE* m_out;
    std::istream& m_in;
};

// How `summary` ended, as the window tells it.
SyncOutcome outcomeOf(const RoundSummary& summary);
