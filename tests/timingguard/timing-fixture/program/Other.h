// A part of the program the fixture's test does not include: its timers are no concern of it.
#pragma once

class Other
{
};
