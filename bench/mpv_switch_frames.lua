-- For each file of the playlist: prints the time from the start of its loading to its first shown
-- frame, then moves on to the next file after a moment, as a viewer stepping through channels does;
-- quits after the last. The first file's time includes opening the window.
local started = nil
mp.register_event("start-file", function() started = mp.get_time() end)
mp.register_event("playback-restart", function()
    if started == nil then
        return
    end
    io.stdout:write(string.format("FIRST_FRAME_MS %.3f\n", (mp.get_time() - started) * 1000))
    io.stdout:flush()
    started = nil
    mp.add_timeout(0.3, function()
        if mp.get_property_number("playlist-pos", 0) + 1 >= mp.get_property_number("playlist-count", 0) then
            mp.command("quit")
        else
            mp.command("playlist-next")
        end
    end)
end)
