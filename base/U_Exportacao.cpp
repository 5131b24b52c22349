// The module's three exports.
