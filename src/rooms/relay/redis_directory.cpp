// The Redis room directory: a worker thread with one connection, the liveness refresh, and the
// scripts that open, close and match rooms atomically on the server. Every string from a client
// travels as a command argument, never inside a script or a command's text.
// Depends on redis_directory.h, hiredis.
#include "rooms/relay/redis_directory.h"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <utility>

namespace kestrune::rooms {

namespace {

// The functions every script starts with.
// drop: removes one room from its sets, its hash, its node's list and its held slots.
// put: writes an open room (hash, open sets, its node's list) from ARGV[base ..]: max players,
// free slots, property count, key, value, ...; `score` is its place in the oldest-first order.
// give_back: slots taken for joiners who never arrived return to their rooms, which reopen.
// take: walks the open rooms of `version` oldest first, drops those of nodes whose liveness key
// has expired, takes a slot in the first that matches the maximum (0: any) and the properties at
// ARGV[base ..] (count, key, value, ...; `exact`: and no other lobby property), leaving the open
// sets when it was the last, and returns {address, node, name}, or nil. A slot taken is held for
// `hold_ms`: the room's node reports the room again when the joiner arrives (which ends the hold).
constexpr const char* kFunctions = R"lua(
local function drop(node, id)
  local hkey = 'kestrune:room:' .. id
  local sets = redis.call('HGET', hkey, 'sets')
  if sets then
    for s in string.gmatch(sets, '[^\n]+') do redis.call('ZREM', s, id) end
  end
  redis.call('DEL', hkey)
  redis.call('SREM', 'kestrune:rooms:' .. node, id)
  for _, h in ipairs(redis.call('SMEMBERS', 'kestrune:holds:' .. id)) do redis.call('ZREM', 'kestrune:holds', h) end
  redis.call('DEL', 'kestrune:holds:' .. id)
end

local function put(node, name, version, base, score)
  local id = node .. '/' .. name
  local n = tonumber(ARGV[base + 2])
  local sets = {'kestrune:open:' .. version}
  local fields = {'node', node, 'name', name, 'max', ARGV[base], 'free', ARGV[base + 1], 'score', score, 'np', n}
  for i = 0, n - 1 do
    local k, v = ARGV[base + 3 + 2 * i], ARGV[base + 4 + 2 * i]
    table.insert(sets, 'kestrune:open:' .. version .. ':' .. k .. '=' .. v)
    table.insert(fields, 'p:' .. k)
    table.insert(fields, v)
  end
  table.insert(fields, 'sets')
  table.insert(fields, table.concat(sets, '\n'))
  local hkey = 'kestrune:room:' .. id
  redis.call('HSET', hkey, unpack(fields))
  for _, s in ipairs(sets) do redis.call('ZADD', s, score, id) end
  redis.call('SADD', 'kestrune:rooms:' .. node, id)
end

local function now_ms()
  local t = redis.call('TIME')
  return tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
end

local function give_back(now)
  for _, h in ipairs(redis.call('ZRANGEBYSCORE', 'kestrune:holds', '-inf', now, 'LIMIT', 0, 64)) do
    redis.call('ZREM', 'kestrune:holds', h)
    local id = string.match(h, '^(.*)\n%d+$')
    redis.call('SREM', 'kestrune:holds:' .. id, h)
    local hkey = 'kestrune:room:' .. id
    local r = redis.call('HMGET', hkey, 'score', 'sets')
    if r[1] and redis.call('HINCRBY', hkey, 'free', 1) == 1 then
      for s in string.gmatch(r[2], '[^\n]+') do redis.call('ZADD', s, r[1], id) end
    end
  end
end

local function take(version, want_max, base, exact, now, hold_ms)
  local n = tonumber(ARGV[base])
  local set = 'kestrune:open:' .. version
  if n > 0 then set = set .. ':' .. ARGV[base + 1] .. '=' .. ARGV[base + 2] end
  local start = 0
  while true do
    local ids = redis.call('ZRANGE', set, start, start + 31)
    if #ids == 0 then return nil end
    for _, id in ipairs(ids) do
      local hkey = 'kestrune:room:' .. id
      local r = redis.call('HMGET', hkey, 'node', 'name', 'max', 'free', 'sets', 'np')
      local address = r[1] and redis.call('GET', 'kestrune:node:' .. r[1])
      if not r[1] then
        redis.call('ZREM', set, id)
      elseif not address then
        drop(r[1], id)
      else
        local ok = tonumber(r[4]) > 0 and (want_max == 0 or tonumber(r[3]) == want_max)
        if exact then ok = ok and tonumber(r[6]) == n end
        for i = 0, n - 1 do
          if ok then ok = redis.call('HGET', hkey, 'p:' .. ARGV[base + 1 + 2 * i]) == ARGV[base + 2 + 2 * i] end
        end
        if ok then
          if redis.call('HINCRBY', hkey, 'free', -1) <= 0 then
            for s in string.gmatch(r[5], '[^\n]+') do redis.call('ZREM', s, id) end
          end
          local h = id .. '\n' .. redis.call('INCR', 'kestrune:holds:serial')
          redis.call('ZADD', 'kestrune:holds', now + hold_ms, h)
          redis.call('SADD', 'kestrune:holds:' .. id, h)
          return {address, r[1], r[2]}
        end
        start = start + 1
      end
    end
  end
end
)lua";

// ARGV: node, name, version, max players, free slots, property count, key, value, ...
// A room keeps its creation number while it is reopened, so it keeps its place in the order.
constexpr const char* kOpenScript = R"lua(
local node, name = ARGV[1], ARGV[2]
local id = node .. '/' .. name
local score = redis.call('HGET', 'kestrune:room:' .. id, 'score')
drop(node, id)
if not score then score = redis.call('INCR', 'kestrune:serial') end
put(node, name, ARGV[3], 4, score)
return 1
)lua";

// ARGV: node, name.
constexpr const char* kCloseScript = R"lua(
drop(ARGV[1], ARGV[1] .. '/' .. ARGV[2])
return 1
)lua";

// ARGV: version, expected max players (0: any), property count, key, value, ..., hold ms.
constexpr const char* kJoinScript = R"lua(
local n = tonumber(ARGV[3])
local now = now_ms()
give_back(now)
return take(ARGV[1], tonumber(ARGV[2]), 3, false, now, tonumber(ARGV[4 + 2 * n]))
)lua";

// ARGV: node, name, version, max players, free slots, property count, key, value, ..., hold ms,
// register (1 or 0). The new room's own description is what the room found must match, exactly;
// finding one and registering the new room are one step, so of two creates the second finds the
// first. Returns what take returns, or nil (the new room registered when asked to).
constexpr const char* kCreateScript = R"lua(
local n = tonumber(ARGV[6])
local now = now_ms()
give_back(now)
local found = take(ARGV[3], tonumber(ARGV[4]), 6, true, now, tonumber(ARGV[7 + 2 * n]))
if found then return found end
if ARGV[8 + 2 * n] == '1' then
  drop(ARGV[1], ARGV[1] .. '/' .. ARGV[2])
  put(ARGV[1], ARGV[2], ARGV[3], 4, redis.call('INCR', 'kestrune:serial'))
end
return nil
)lua";

// ARGV: node, the names of its rooms that are open now. Drops its other rooms: those a crashed
// run of the same node left behind, and those it closed while redis was out of reach.
constexpr const char* kSyncScript = R"lua(
local node = ARGV[1]
local keep = {}
for i = 2, #ARGV do keep[node .. '/' .. ARGV[i]] = true end
for _, id in ipairs(redis.call('SMEMBERS', 'kestrune:rooms:' .. node)) do
  if not keep[id] then drop(node, id) end
end
return 1
)lua";

// ARGV: node.
constexpr const char* kShutdownScript = R"lua(
local node = ARGV[1]
for _, id in ipairs(redis.call('SMEMBERS', 'kestrune:rooms:' .. node)) do drop(node, id) end
redis.call('DEL', 'kestrune:rooms:' .. node, 'kestrune:node:' .. node)
return 1
)lua";

bool HostChars(const std::string& host) {
    return !host.empty() && host.size() <= 253 && std::all_of(host.begin(), host.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '-';
    });
}

bool ParsePort(const std::string& text, std::uint16_t& port) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535) return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

// A room as the open and create scripts take it: node, name, version, max players, free slots,
// property count, key, value, ...
std::vector<std::string> RoomArgs(const std::string& node, const DirectoryRoom& r) {
    std::vector<std::string> args{node,
                                  r.name,
                                  r.version,
                                  std::to_string(r.max_players),
                                  std::to_string(r.free_slots),
                                  std::to_string(r.lobby.size())};
    for (const auto& [k, v] : r.lobby) {
        args.push_back(k);
        args.push_back(v);
    }
    return args;
}

std::string ReplyError(redisContext* c, redisReply* reply) {
    if (reply && reply->type == REDIS_REPLY_ERROR) return std::string(reply->str, reply->len);
    if (c && c->err) return c->errstr;
    return "no reply";
}

}  // namespace

bool ParseRedisUrl(const std::string& url, std::string& host, std::uint16_t& port, std::string& error) {
    const std::string scheme = "redis://";
    if (url.rfind(scheme, 0) != 0) {
        error = "the directory must be redis://HOST:PORT";
        return false;
    }
    std::string rest = url.substr(scheme.size());
    if (rest.find('@') != std::string::npos) {
        error = "the directory address must not carry a user or password";
        return false;
    }
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    std::size_t colon = rest.rfind(':');
    if (colon == std::string::npos) {
        error = "the directory must be redis://HOST:PORT";
        return false;
    }
    if (!HostChars(rest.substr(0, colon)) || !ParsePort(rest.substr(colon + 1), port)) {
        error = "the directory must be redis://HOST:PORT (host of letters, digits, '.', '-'; port 1..65535)";
        return false;
    }
    host = rest.substr(0, colon);
    return true;
}

bool ValidNodeName(const std::string& name) {
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '_' || c == '-';
    });
}

RedisDirectory::RedisDirectory(RedisDirectorySettings settings) : settings_(std::move(settings)) {
    worker_ = std::thread([this] { Run(); });
}

RedisDirectory::~RedisDirectory() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    if (redis_) redisFree(redis_);
}

void RedisDirectory::RegisterNode() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        registered_ = true;
        refresh_now_ = true;
    }
    wake_.notify_all();
}

void RedisDirectory::OpenRoom(const DirectoryRoom& room) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(OpenJob{room});
    }
    wake_.notify_all();
}

void RedisDirectory::CloseRoom(const std::string& name) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(CloseJob{name});
    }
    wake_.notify_all();
}

void RedisDirectory::JoinRandom(std::uint64_t ticket, const std::string& version, const Properties& expected,
                                std::uint8_t expected_max_players) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(JoinJob{ticket, version, expected, expected_max_players});
    }
    wake_.notify_all();
}

void RedisDirectory::CreateRoom(std::uint64_t ticket, const DirectoryRoom& room, bool register_room) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(CreateJob{ticket, room, register_room});
    }
    wake_.notify_all();
}

void RedisDirectory::TakeAnswers(std::vector<DirectoryAnswer>& out, std::vector<std::string>& log) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (DirectoryAnswer& a : answers_) out.push_back(std::move(a));
    answers_.clear();
    for (std::string& line : log_) log.push_back(std::move(line));
    log_.clear();
}

void RedisDirectory::Shutdown() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
        clean_up_ = true;
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void RedisDirectory::Log(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.push_back("directory: " + line);
}

void RedisDirectory::Fail(const std::string& what) {
    if (!was_down_) Log(what + "; retrying");
    was_down_ = true;
    if (redis_) {
        redisFree(redis_);
        redis_ = nullptr;
    }
}

bool RedisDirectory::Connected() {
    if (redis_) return true;
    timeval tv{static_cast<time_t>(settings_.command_timeout_ms / 1000),
               static_cast<suseconds_t>((settings_.command_timeout_ms % 1000) * 1000)};
    redis_ = redisConnectWithTimeout(settings_.host.c_str(), settings_.port, tv);
    if (!redis_ || redis_->err) {
        std::string why = redis_ ? redis_->errstr : "out of memory";
        Fail("cannot reach redis at " + settings_.host + ":" + std::to_string(settings_.port) + ": " + why);
        return false;
    }
    if (redisSetTimeout(redis_, tv) != REDIS_OK) {
        Fail("cannot set the redis timeout");
        return false;
    }
    // Only the rooms this run holds open may stay: a crashed run of the same node left others, and
    // those closed during an outage never reached redis.
    std::vector<std::string> keep{settings_.node_name};
    for (const auto& [name, room] : open_rooms_) keep.push_back(name);
    if (!Eval(kSyncScript, keep, nullptr)) return false;
    if (was_down_) {
        was_down_ = false;
        Log("reached redis at " + settings_.host + ":" + std::to_string(settings_.port));
        // What it held of this node may be gone with the outage: publish it again, alive first.
        if (registered_seen_ && !RefreshLiveness()) return false;
        for (const auto& [name, room] : open_rooms_)
            if (!Do(OpenJob{room})) return false;
    }
    return true;
}

bool RedisDirectory::Eval(const char* script, const std::vector<std::string>& args, std::vector<std::string>* result) {
    std::string body = std::string(kFunctions) + script;
    std::vector<const char*> argv{"EVAL", body.c_str(), "0"};
    std::vector<std::size_t> lens{4, body.size(), 1};
    for (const std::string& a : args) {
        argv.push_back(a.data());
        lens.push_back(a.size());
    }
    auto* reply =
        static_cast<redisReply*>(redisCommandArgv(redis_, static_cast<int>(argv.size()), argv.data(), lens.data()));
    if (!reply || reply->type == REDIS_REPLY_ERROR) {
        std::string why = ReplyError(redis_, reply);
        if (reply) freeReplyObject(reply);
        Fail("redis command failed: " + why);
        return false;
    }
    if (result) {
        result->clear();
        if (reply->type == REDIS_REPLY_ARRAY)
            for (std::size_t i = 0; i < reply->elements; ++i) {
                const redisReply* e = reply->element[i];
                result->emplace_back(e->type == REDIS_REPLY_STRING ? std::string(e->str, e->len) : std::string());
            }
    }
    freeReplyObject(reply);
    return true;
}

bool RedisDirectory::RefreshLiveness() {
    std::string key = "kestrune:node:" + settings_.node_name;
    std::string ttl = std::to_string(settings_.liveness_ttl_ms);
    const char* argv[] = {"SET", key.c_str(), settings_.public_address.c_str(), "PX", ttl.c_str()};
    std::size_t lens[] = {3, key.size(), settings_.public_address.size(), 2, ttl.size()};
    auto* reply = static_cast<redisReply*>(redisCommandArgv(redis_, 5, argv, lens));
    if (!reply || reply->type == REDIS_REPLY_ERROR) {
        std::string why = ReplyError(redis_, reply);
        if (reply) freeReplyObject(reply);
        Fail("cannot refresh this node's liveness: " + why);
        return false;
    }
    freeReplyObject(reply);
    return true;
}

bool RedisDirectory::Do(const Job& job) {
    if (const auto* open = std::get_if<OpenJob>(&job)) {
        const DirectoryRoom& r = open->room;
        std::vector<std::string> args = RoomArgs(settings_.node_name, r);
        open_rooms_[r.name] = r;
        return Eval(kOpenScript, args, nullptr);
    }
    if (const auto* close = std::get_if<CloseJob>(&job)) {
        open_rooms_.erase(close->name);
        return Eval(kCloseScript, {settings_.node_name, close->name}, nullptr);
    }
    if (const auto* create = std::get_if<CreateJob>(&job)) {
        const DirectoryRoom& r = create->room;
        std::vector<std::string> args = RoomArgs(settings_.node_name, r);
        args.push_back(std::to_string(settings_.slot_hold_ms));
        args.push_back(create->register_room ? "1" : "0");
        std::vector<std::string> found;
        bool ok = Eval(kCreateScript, args, &found);
        DirectoryAnswer answer = Answer(create->ticket, ok, found);
        if (answer.kind == DirectoryAnswerKind::None && create->register_room) open_rooms_[r.name] = r;
        std::lock_guard<std::mutex> lock(mutex_);
        answers_.push_back(std::move(answer));
        return ok;
    }
    const auto& join = std::get<JoinJob>(job);
    std::vector<std::string> args{join.version, std::to_string(join.expected_max_players),
                                  std::to_string(join.expected.size())};
    for (const auto& [k, v] : join.expected) {
        args.push_back(k);
        args.push_back(v);
    }
    args.push_back(std::to_string(settings_.slot_hold_ms));
    std::vector<std::string> found;
    bool ok = Eval(kJoinScript, args, &found);
    DirectoryAnswer answer = Answer(join.ticket, ok, found);
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back(std::move(answer));
    return ok;
}

DirectoryAnswer RedisDirectory::Answer(std::uint64_t ticket, bool ok, const std::vector<std::string>& found) const {
    DirectoryAnswer answer;
    answer.ticket = ticket;
    if (!ok) {
        answer.kind = DirectoryAnswerKind::Failed;
        answer.error = "the directory is unreachable";
    } else if (found.size() == 3) {
        answer.kind = found[1] == settings_.node_name ? DirectoryAnswerKind::Local : DirectoryAnswerKind::Remote;
        answer.address = found[0];
        answer.room = found[2];
    }
    return answer;
}

void RedisDirectory::CleanUp() {
    if (!Connected()) return;
    Eval(kShutdownScript, {settings_.node_name}, nullptr);
}

void RedisDirectory::Run() {
    using Clock = std::chrono::steady_clock;
    const auto interval = std::chrono::milliseconds(settings_.refresh_ms);
    Clock::time_point next_refresh = Clock::now() + interval;
    Clock::time_point next_retry = Clock::now();
    for (;;) {
        std::vector<Job> batch;
        bool stopping = false, clean_up = false, refresh_now = false;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait_until(lock, next_refresh, [&] { return stopping_ || refresh_now_ || !jobs_.empty(); });
            batch.assign(std::make_move_iterator(jobs_.begin()), std::make_move_iterator(jobs_.end()));
            jobs_.clear();
            registered_seen_ = registered_;
            refresh_now = std::exchange(refresh_now_, false);
            stopping = stopping_;
            clean_up = clean_up_;
        }
        Clock::time_point now = Clock::now();
        bool up = redis_ != nullptr;
        if (!up && now >= next_retry) {
            up = Connected();
            if (!up) next_retry = now + interval;
        }
        // The liveness key goes first: a room whose node has no key is dropped by the next join.
        if (registered_seen_ && (refresh_now || now >= next_refresh)) {
            next_refresh = now + interval;
            if (up) up = RefreshLiveness();
        } else if (now >= next_refresh) {
            next_refresh = now + interval;
        }
        for (const Job& job : batch) {
            if (up) {
                up = Do(job);
                continue;
            }
            // Nothing reaches redis now: the room list is kept for when it does, joins are answered.
            if (const auto* open = std::get_if<OpenJob>(&job)) open_rooms_[open->room.name] = open->room;
            if (const auto* close = std::get_if<CloseJob>(&job)) open_rooms_.erase(close->name);
            const std::uint64_t* ticket = nullptr;
            if (const auto* join = std::get_if<JoinJob>(&job)) ticket = &join->ticket;
            if (const auto* create = std::get_if<CreateJob>(&job)) ticket = &create->ticket;
            if (ticket) {
                std::lock_guard<std::mutex> lock(mutex_);
                answers_.push_back(Answer(*ticket, false, {}));
            }
        }
        if (stopping) {
            if (clean_up) CleanUp();
            return;
        }
    }
}

}  // namespace kestrune::rooms
