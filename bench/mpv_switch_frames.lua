-- For each file of the playlist: prints the time to its first shown frame, then moves on to the next
-- file after a moment, as a viewer stepping through channels does; quits after the last.
-- Two clocks: from the "playlist-next" command (what a viewer pressing next waits, the previous
-- file's teardown included; not for the first file) and from the start of the file's loading.
local commanded = nil
local started = nil
mp.register_event("start-file", function() started = mp.get_time() end)
mp.register_event("playback-restart", function()
    if started == nil then
        return
    end
    local now = mp.get_time()
    io.stdout:write(string.format("FIRST_FRAME_MS %.3f\n", (now - started) * 1000))
    if commanded ~= nil then
        io.stdout:write(string.format("FROM_COMMAND_MS %.3f\n", (now - commanded) * 1000))
    end
    io.stdout:flush()
    started = nil
    commanded = nil
    mp.add_timeout(0.3, function()
        if mp.get_property_number("playlist-pos", 0) + 1 >= mp.get_property_number("playlist-count", 0) then
            mp.command("quit")
        else
            commanded = mp.get_time()
            mp.command("playlist-next")
        end
    end)
end)
