// A file of the house in none of its rooms: refused.
#pragma once
