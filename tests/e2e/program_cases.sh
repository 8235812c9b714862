e2e_program_cases() { :; }
