-- wrk script: upvotes of one wallpaper, each from a different client address (the server trusts
-- 127.0.0.1 as a proxy), so every request counts a vote.
local threads = 0
local url = os.getenv("ORVANEL_BENCH_URL")

function setup(thread)
  threads = threads + 1
  thread:set("prefix", threads)
end

local counter = 0
request = function()
  counter = counter + 1
  local address = string.format("10.%d.%d.%d", prefix, math.floor(counter / 250) % 250, counter % 250)
  return wrk.format("POST", "/api/upvote",
    { ["Content-Type"] = "application/json", ["X-Forwarded-For"] = address },
    '{"url":"' .. url .. '"}')
end
