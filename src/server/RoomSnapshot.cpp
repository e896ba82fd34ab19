/*
 * Turns a room's state into one flat run of bytes and back. encode appends the fields through
 * Writer, and decode takes them through Reader in the same order and widths, since the bytes carry
 * no field names. Reader remembers its first failure, so decode can read many fields and test ok()
 * at a few points. Before a decoded snapshot is returned, consistent checks what well-formed bytes
 * alone cannot promise.
 */
#include "server/RoomSnapshot.h"

#include "model/BotLevel.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr unsigned char kMagic[4] = {'C', 'R', 'B', 'S'};
// The game's own encoding fits the protocol's buffer.
constexpr int kGameBufferSize = 10000;
// Names and room texts are short on the wire; a longer one is a broken snapshot.
constexpr std::size_t kLongestText = 1024;

// Builds the buffer by shifting each number down byte by byte, low byte first, so the layout does
// not depend on the machine's own byte order. For example, u32(300) appends 2C 01 00 00, as 300 is
// 0x12C.
class Writer {
public:
    void u8(unsigned v) { m_bytes.push_back(static_cast<unsigned char>(v)); }
    void u64(std::uint64_t v)
    {
        for (int i = 0; i < 8; ++i) {
            u8(static_cast<unsigned>((v >> (8 * i)) & 0xFFu));
        }
    }
    void u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i) {
            u8((v >> (8 * i)) & 0xFFu);
        }
    }
    // A negative number travels as its unsigned bit pattern: -1 becomes FF FF FF FF, and
    // Reader::i32 turns it back into -1.
    void i32(int v) { u32(static_cast<std::uint32_t>(v)); }
    void i64(std::int64_t v) { u64(static_cast<std::uint64_t>(v)); }
    void bytes(const void* data, std::size_t size)
    {
        // The length goes first, so the reader knows where the block ends and an empty block still
        // takes four bytes.
        u32(static_cast<std::uint32_t>(size));
        const auto* p = static_cast<const unsigned char*>(data);
        m_bytes.insert(m_bytes.end(), p, p + size);
    }
    void text(const std::string& s) { bytes(s.data(), s.size()); }
    // Moves the buffer out, so it is the last call on a writer.
    std::vector<unsigned char> take() { return std::move(m_bytes); }

private:
    std::vector<unsigned char> m_bytes;
};

// Reads in order; after the first read past the end every read gives zero and ok() is false.
class Reader {
public:
    Reader(const unsigned char* data, std::size_t size) : m_data(data), m_size(size) {}
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_at == m_size; }
    // take has already moved m_at past the byte, hence the step back by one.
    unsigned u8() { return take(1) ? m_data[m_at - 1] : 0; }
    std::uint32_t u32()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            v |= static_cast<std::uint32_t>(u8()) << (8 * i);
        }
        return v;
    }
    std::uint64_t u64()
    {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) {
            v |= static_cast<std::uint64_t>(u8()) << (8 * i);
        }
        return v;
    }
    int i32() { return static_cast<int>(u32()); }
    std::int64_t i64() { return static_cast<std::int64_t>(u64()); }
    bool flag()
    {
        const unsigned v = u8();
        // A byte other than 0 or 1 fails the whole read: 2 gives false and clears ok().
        m_ok = m_ok && v <= 1;
        return v == 1;
    }
    // A length, refused when more than `limit` or than the bytes left.
    std::size_t length(std::size_t limit)
    {
        const std::size_t n = u32();
        // Compared with the bytes left, not as m_at + n, so a huge length cannot overflow the sum.
        // m_at stays at or below m_size, so the subtraction does not wrap.
        if (n > limit || n > m_size - m_at) {
            m_ok = false;
            return 0;
        }
        return n;
    }
    std::vector<unsigned char> bytes(std::size_t limit)
    {
        // A refused length comes back as 0, but m_ok is then false, so take(0) fails as well. A
        // failed read and a stored empty block both give an empty vector; ok() tells them apart.
        const std::size_t n = length(limit);
        if (!take(n)) {
            return {};
        }
        return {m_data + m_at - n, m_data + m_at};
    }
    std::string text(std::size_t limit = kLongestText)
    {
        const std::vector<unsigned char> b = bytes(limit);
        return {b.begin(), b.end()};
    }

private:
    // The one place where m_at moves. A failed take leaves it where it was and makes every later
    // take fail.
    bool take(std::size_t n)
    {
        if (!m_ok || n > m_size - m_at) {
            m_ok = false;
            return false;
        }
        m_at += n;
        return true;
    }

    const unsigned char* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
    bool m_ok = true;
};

// The stage comes from stored bytes, so it can be a number outside the enum. A stage added to the
// game must be listed here too, or snapshots of rooms in that stage are refused.
bool knownStage(int stage)
{
    switch (stage) {
    case STAGE_IDLE:
    case STAGE_NEW_GAME:
    case STAGE_CUT:
    case STAGE_CUT_DONE:
    case STAGE_DEAL:
    case STAGE_DISCARD:
    case STAGE_CRIB_FULL:
    case STAGE_START_CARD:
    case STAGE_PEGGING:
    case STAGE_COUNT_OVER:
    case STAGE_PEGGING_DONE:
    case STAGE_SHOW_HAND:
    case STAGE_SHOW_CRIBBER_HAND:
    case STAGE_SHOW_CRIB:
    case STAGE_GAME_OVER_PENDING:
    case STAGE_GAME_OVER:
    case STAGE_OPPONENT_LEFT:
        return true;
    default:
        return false;
    }
}

// What the room relies on: at most two seats, computer players of a known level, each held seat
// kept by one of them.
bool consistent(const RoomSnapshot& s)
{
    // People and computers share the two seats: two players and one computer make 3 and are
    // refused, while an empty table passes.
    if (s.players.size() + s.computers.size() > 2 || !knownStage(s.game.getGameStage())) {
        return false;
    }
    for (const RoomSnapshot::Computer& computer : s.computers) {
        // Compares levels as numbers, so NORMAL and MASTER must stay the lowest and highest values
        // of the enum.
        if (computer.level < static_cast<int>(BotLevel::NORMAL) || computer.level > static_cast<int>(BotLevel::MASTER)) {
            return false;
        }
    }
    for (const RoomSnapshot::HeldSeat& held : s.heldSeats) {
        // A held seat needs a computer in the list whose id is its botId; with no held seats the
        // loop has nothing to refuse.
        bool kept = false;
        for (const RoomSnapshot::Computer& computer : s.computers) {
            kept = kept || computer.id == held.botId;
        }
        if (!kept) {
            return false;
        }
    }
    return true;
}

} // namespace

// The order of the writes is the format. A field added, moved or widened here needs the same
// change in decode and a new kVersion.
std::vector<unsigned char> RoomSnapshot::encode() const
{
    Writer w;
    for (unsigned char c : kMagic) {
        w.u8(c);
    }
    w.u32(kVersion);
    w.i32(roomId);
    w.u64(sequence);
    w.u8(singlePlayer ? 1 : 0);
    w.text(text1);
    w.text(text2);
    std::vector<char> gameBytes(kGameBufferSize);
    // getInBuff reports how many bytes it filled, and just those are stored, not the whole buffer.
    const int used = game.getInBuff(gameBytes.data(), kGameBufferSize);
    w.bytes(gameBytes.data(), static_cast<std::size_t>(used));
    w.i32(game.lastThrowerId);
    w.u32(static_cast<std::uint32_t>(players.size()));
    for (int id : players) {
        w.i32(id);
    }
    w.u32(static_cast<std::uint32_t>(computers.size()));
    for (const Computer& c : computers) {
        w.i32(c.id);
        w.text(c.name);
        w.i32(c.level);
        w.i32(c.profilePicId);
    }
    w.u32(static_cast<std::uint32_t>(heldSeats.size()));
    for (const HeldSeat& h : heldSeats) {
        w.i32(h.clientId);
        w.i32(h.botId);
        w.u32(h.place);
        w.i64(h.heldFor);
        w.text(h.name);
    }
    w.u32(static_cast<std::uint32_t>(people.size()));
    for (const Person& p : people) {
        w.i32(p.id);
        w.text(p.name);
        w.i32(p.profilePicId);
    }
    w.u32(static_cast<std::uint32_t>(tokens.size()));
    for (const SeatToken& t : tokens) {
        w.i32(t.seatId);
        // The hash has a fixed size but is still written with its length, so a token takes 4 + 4 +
        // 32 = 40 bytes.
        w.bytes(t.hash.data(), t.hash.size());
    }
    w.u32(static_cast<std::uint32_t>(actedFor.size()));
    for (const ActedFor& a : actedFor) {
        w.i32(a.seatId);
        w.i32(a.profilePicId);
    }
    w.u32(static_cast<std::uint32_t>(lastActs.size()));
    for (const LastAct& a : lastActs) {
        w.i32(a.seatId);
        w.i64(a.ago);
    }
    w.i64(sinceFirstPlayer);
    w.i64(sinceWaitingPlayer);
    w.i64(sinceLastChange);
    w.i64(sinceStage);
    w.text(chatHistory);
    w.bytes(deal.data(), deal.size());
    return w.take();
}

std::optional<RoomSnapshot> RoomSnapshot::decode(const unsigned char* data, std::size_t size)
{
    // The size is tested first, so memcmp does not read past a shorter input.
    if (size < sizeof kMagic || std::memcmp(data, kMagic, sizeof kMagic) != 0) {
        return std::nullopt;
    }
    Reader r(data + sizeof kMagic, size - sizeof kMagic);
    // Missing bytes read as zero, so a version cut off after its first byte can still equal 1; the
    // r.ok() test after the game bytes catches that.
    if (r.u32() != kVersion) {
        return std::nullopt;
    }
    RoomSnapshot s;
    s.roomId = r.i32();
    s.sequence = r.u64();
    s.singlePlayer = r.flag();
    s.text1 = r.text();
    s.text2 = r.text();
    std::vector<unsigned char> gameBytes = r.bytes(kGameBufferSize);
    // ok() comes first, so the parser is not run on the result of a failed read. The parser must
    // use up exactly the stored length; a game that ends early or late is refused.
    if (!r.ok() || s.game.parseFromBuff(reinterpret_cast<char*>(gameBytes.data()), static_cast<int>(gameBytes.size())) !=
                       static_cast<int>(gameBytes.size())) {
        return std::nullopt;
    }
    s.game.lastThrowerId = r.i32();
    // No count is more than the bytes left, and a short entry ends the loop at once.
    for (std::size_t n = r.length(SIZE_MAX); n > 0 && r.ok(); --n) {
        s.players.push_back(r.i32());
    }
    for (std::size_t n = r.length(SIZE_MAX); n > 0 && r.ok(); --n) {
        Computer c;
        c.id = r.i32();
        c.name = r.text();
        c.level = r.i32();
        c.profilePicId = r.i32();
        // An entry cut off midway is still added, which does no harm: ok() is false by then and
        // the final test drops the whole snapshot.
        s.computers.push_back(std::move(c));
    }
    for (std::size_t n = r.length(SIZE_MAX); n > 0 && r.ok(); --n) {
        HeldSeat h;
        h.clientId = r.i32();
        h.botId = r.i32();
        h.place = r.u32();
        h.heldFor = r.i64();
        h.name = r.text();
        s.heldSeats.push_back(std::move(h));
    }
    for (std::size_t n = r.length(SIZE_MAX); n > 0 && r.ok(); --n) {
        Person p;
        p.id = r.i32();
        p.name = r.text();
        p.profilePicId = r.i32();
        s.people.push_back(std::move(p));
    }
    for (std::size_t n = r.length(SIZE_MAX); n > 0 && r.ok(); --n) {
        SeatToken t;
        t.seatId = r.i32();
        const std::vector<unsigned char> hash = r.bytes(t.hash.size());
        // A length above 32 fails in the reader and gives an empty vector, a smaller one gives a
        // short vector. Both stop here, so the memcpy copies exactly 32 bytes.
        if (hash.size() != t.hash.size()) {
            return std::nullopt;
        }
        std::memcpy(t.hash.data(), hash.data(), hash.size());
        s.tokens.push_back(t);
    }
    for (std::size_t n = r.length(SIZE_MAX); n > 0 && r.ok(); --n) {
        ActedFor a;
        a.seatId = r.i32();
        a.profilePicId = r.i32();
        s.actedFor.push_back(a);
    }
    for (std::size_t n = r.length(SIZE_MAX); n > 0 && r.ok(); --n) {
        LastAct a;
        a.seatId = r.i32();
        a.ago = r.i64();
        s.lastActs.push_back(a);
    }
    s.sinceFirstPlayer = r.i64();
    s.sinceWaitingPlayer = r.i64();
    s.sinceLastChange = r.i64();
    s.sinceStage = r.i64();
    // The history may be far longer than kLongestText, as a room keeps up to 100000 bytes of it,
    // so the bytes left are its limit.
    s.chatHistory = r.text(SIZE_MAX);
    s.deal = r.bytes(SIZE_MAX);
    // Bytes left over after the last field are refused like missing ones, since they mean that
    // writer and reader disagree on the layout.
    if (!r.ok() || !r.atEnd() || !consistent(s)) {
        return std::nullopt;
    }
    return s;
}
