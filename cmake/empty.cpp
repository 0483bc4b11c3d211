// Keeps the library target non-empty while subsystems are being added.
