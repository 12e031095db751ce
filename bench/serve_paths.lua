-- wrk script: requests the addresses listed in the file named by BENCH_PATHS, one after another
-- (each connection starting at its own place), so every server gets the same mix of pages.
local paths = {}
for line in io.lines(os.getenv("BENCH_PATHS")) do
  if line ~= "" then paths[#paths + 1] = line end
end
local counter = 0

function setup(thread)
  counter = counter + 1
  thread:set("offset", counter * 7919)
end

function init(args)
  position = offset or 0
end

function request()
  position = position + 1
  return wrk.format("GET", paths[(position % #paths) + 1], {["Accept-Encoding"] = "gzip"})
end
