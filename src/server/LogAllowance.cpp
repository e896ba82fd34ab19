/*
 * Limits log lines by the time of the last one written. Lines in between only raise m_heldBack,
 * which the next written line or flush reports and sets back to zero.
 */
#include "server/LogAllowance.h"

#include "util/ServerLog.h"

void LogAllowance::log(int level, const std::string& line, time_t now)
{
    if (!ServerLog::enabled(level)) {
        return;
    }
    // After a line at 100, lines at 130 and 159 are counted; one at 160 is written and reports 2
    // held back.
    if (m_used && now - m_lastWritten < kInterval) {
        ++m_heldBack;
        return;
    }
    m_used = true;
    m_lastWritten = now;
    if (m_heldBack == 0) {
        ServerLog::log(level, line);
        return;
    }
    ServerLog::log(level, line + " (" + std::to_string(m_heldBack) + " more held back since the last line)");
    m_heldBack = 0;
}

void LogAllowance::flush(const std::string& who)
{
    if (m_heldBack > 0) {
        ServerLog::log(LOGLEVEL_INFO, std::to_string(m_heldBack) + " more log lines about " + who + " held back");
        m_heldBack = 0;
    }
}

bool LogAllowance::idle(time_t now) const
{
    return !m_used || now - m_lastWritten >= kInterval;
}
