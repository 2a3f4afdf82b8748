--------------------------------------------------------------------
-- Clock scaler of the DE boards.  Divides the 50 MHz oscillator by the
-- frequency code F (0: 10 MHz, 1: 5 MHz .. 21: 1 Hz; 22..31: undivided).
-- With SlowEn high the slow code S takes over: 0..5 give 5, 2, 1, 0.5,
-- 0.2 and 0.1 Hz, "111" one clock per press of the key on Pulse (active
-- low, sampled every 5 ms against bouncing).  Led shows the slow clock.
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;
USE ieee.numeric_std.ALL;

ENTITY ClockScalerDE IS
  PORT( Clk50: IN std_logic;
        F4, F3, F2, F1, F0: IN std_logic;
        S2, S1, S0: IN std_logic;
        SlowEn, Pulse: IN std_logic;
        ClkOut: OUT std_logic;
        Led: OUT std_logic );
END ClockScalerDE;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF ClockScalerDE IS
  TYPE TFastRatios IS ARRAY (0 TO 31) OF natural;
  CONSTANT FastRatio: TFastRatios := (5, 10, 25, 50, 100, 250, 500, 1000, 2500, 5000, 10000, 25000,
                                      50000, 100000, 250000, 500000, 1000000, 2500000, 5000000,
                                      10000000, 25000000, 50000000, OTHERS => 1);
  TYPE TSlowRatios IS ARRAY (0 TO 7) OF natural;
  CONSTANT SlowRatio: TSlowRatios := (10000000, 25000000, 50000000, 100000000, 250000000, 500000000,
                                      25000000, 1);
  CONSTANT SampleRatio: natural := 250000;
  SIGNAL Ratio: natural RANGE 1 TO 500000000;
  SIGNAL Count: natural RANGE 0 TO 500000000 := 0;
  SIGNAL Divided: std_logic := '0';
  SIGNAL Sample: natural RANGE 0 TO SampleRatio := 0;
  SIGNAL Key: std_logic := '1';
  SIGNAL Manual: std_logic;
BEGIN
  Manual <= SlowEn AND S2 AND S1 AND S0;
  Ratio <= SlowRatio(to_integer(unsigned'(S2 & S1 & S0))) WHEN SlowEn = '1' ELSE
           FastRatio(to_integer(unsigned'(F4 & F3 & F2 & F1 & F0)));

  PROCESS(Clk50)
  BEGIN
    IF rising_edge(Clk50) THEN
      IF Count >= Ratio - 1 THEN
        Count <= 0;
      ELSE
        Count <= Count + 1;
      END IF;
      IF Count < Ratio / 2 THEN
        Divided <= '1';
      ELSE
        Divided <= '0';
      END IF;
      IF Sample >= SampleRatio - 1 THEN
        Sample <= 0;
        Key <= Pulse;
      ELSE
        Sample <= Sample + 1;
      END IF;
    END IF;
  END PROCESS;

  ClkOut <= NOT Key WHEN Manual = '1' ELSE
            Clk50 WHEN Ratio = 1 ELSE
            Divided;
  Led <= NOT Key WHEN Manual = '1' ELSE
         Divided WHEN SlowEn = '1' ELSE
         '0';
END behavioral;
