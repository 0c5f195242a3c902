#include <stdio.h>
#define N 4

typedef struct
{
    char name[12];
    int score[3];
    double ave;
} STU;

/* 求每名学生三门课程的平均分存入成员ave，函数返回平均分最高的学生的下标 */
int fun(STU *p, int n)
{
    int i, j, k = 0;
    double sum;
    for (i = 0; i < n; i++)
    {
        sum = 0;
        for (j = 0; j < 3; j++)
/**********found**********/
            sum += p->score[j];
/**********found**********/
        p[i].ave = sum / n;
        if (p[i].ave > p[k].ave)
/**********found**********/
            k == i;
    }
    return k;
}

int main(void)
{
    STU s[N] = {{"Zhao", {78, 85, 90}, 0}, {"Qian", {92, 88, 79}, 0},
                {"Sun", {66, 95, 84}, 0}, {"Li", {81, 77, 93}, 0}};
    int i, k;
    k = fun(s, N);
    for (i = 0; i < N; i++)
        printf("%-6s%4d%4d%4d%8.2f\n", s[i].name, s[i].score[0], s[i].score[1], s[i].score[2], s[i].ave);
    printf("The best student: %s\n", s[k].name);
    return 0;
}
