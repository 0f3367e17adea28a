var broken = {;
