#include <stdio.h>
void fun(int n, int *sum)
{
    int i;
    for (i = 1; i < n; i++)
        *sum += i;
}
void NONO(void)
{
    FILE *wf;
    int s;
    wf = fopen("OUT.DAT", "w");
    s = 0;
    fun(10, &s);
    fprintf(wf, "sum(10)=%d\n", s);
    s = 0;
    fun(100, &s);
    fprintf(wf, "sum(100)=%d\n", s);
    fclose(wf);
}
int main(void)
{
    NONO();
    return 0;
}
