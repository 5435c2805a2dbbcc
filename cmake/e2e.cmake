# End-to-end tests: the real lhall binary on ptys, the caller's side read through libvterm.
