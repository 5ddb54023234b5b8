// Simulated palmtop: placeholder until it lands.
