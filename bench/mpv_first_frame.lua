-- Prints the time from the start of loading to the first shown frame, then quits mpv.
local started = nil
mp.register_event("start-file", function() started = mp.get_time() end)
mp.register_event("playback-restart", function()
    if started ~= nil then
        io.stdout:write(string.format("FIRST_FRAME_MS %.3f\n", (mp.get_time() - started) * 1000))
        io.stdout:flush()
        started = nil
        mp.command("quit")
    end
end)
